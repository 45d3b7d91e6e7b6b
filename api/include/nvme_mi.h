/* NVMe-MI messages carried in band by the admin commands NVMe-MI Send (1Dh)
 * and NVMe-MI Receive (1Eh): the common message header, the NVMe-MI command
 * request and response, and the NVMe admin command request and response.
 * Packed, little-endian. The header's bit fields are kept as whole bytes and
 * read and written through the helpers below, so that every compiler lays
 * them out alike. The controller's endpoint and the commands share this one
 * layout. */
#ifndef QTZ_NVME_MI_H
#define QTZ_NVME_MI_H

#include <stddef.h>

#include "qtz_types.h"

/* Message type of every message the fixed commands build (byte 0 bits 0-6). */
#define NVMEMI_MCTP_MESSAGE_TYPE 4
/* NVMe-MI message types (byte 1 bits 3-6). */
#define NVMEMI_MSG_TYPE_MI_COMMAND 1
#define NVMEMI_MSG_TYPE_ADMIN_COMMAND 2

/* NVMe-MI command opcodes. */
#define NVMEMI_OPCODE_VPD_READ 0x05
#define NVMEMI_OPCODE_VPD_WRITE 0x06

/* Response status (byte 4 of a response). */
#define NVMEMI_STATUS_SUCCESS 0x00
#define NVMEMI_STATUS_INTERNAL_ERROR 0x02
#define NVMEMI_STATUS_INVALID_OPCODE 0x03
#define NVMEMI_STATUS_INVALID_PARAMETER 0x04
#define NVMEMI_STATUS_INVALID_COMMAND_SIZE 0x05
#define NVMEMI_STATUS_INVALID_INPUT_DATA_SIZE 0x06

#define NVMEMI_REQUEST_DATA_SIZE 1024      /* data area of the command request record */
#define NVMEMI_RESPONSE_DATA_SIZE 1024     /* data frame of the command response record */
#define NVMEMI_ADMIN_DATA_SIZE 4096        /* data areas of the admin request and response */
#define NVMEMI_COMMAND_DATA_OFFSET 16      /* request data of a command request */
#define NVMEMI_RESPONSE_DATA_OFFSET 8      /* response data of a command response */
#define NVMEMI_ADMIN_REQUEST_DATA_OFFSET 68
#define NVMEMI_ADMIN_RESPONSE_DATA_OFFSET 20

/* What a Receive asks for: a command response block, an admin response. */
#define NVMEMI_RECEIVE_SIZE 4096
#define NVMEMI_ADMIN_RECEIVE_SIZE 4120
/* The longest message one Send carries: its transfer length is 16-bit. */
#define NVMEMI_MAX_MESSAGE_SIZE 65535

#pragma pack(push, 1)

/* Byte 0: bits 0-6 message_type, bit 7 IC (integrity check present).
 * Byte 1: bit 0 CSI (command slot), bits 1-2 reserved, bits 3-6
 * NVMe_MI_Msg_Type, bit 7 ROR (0 request, 1 response). */
typedef struct nvmemi_message_header {
    QTZ_U8 Byte0;
    QTZ_U8 Byte1;
    QTZ_U16 Reserved1;
} nvmemi_message_header;

typedef struct nvmemi_command_request_message {
    nvmemi_message_header Header;
    QTZ_U8 Opcode;
    QTZ_U8 Reserved2;
    QTZ_U16 Reserved3;
    QTZ_U32 Request_DW0; /* VPD Read and Write: byte offset into the VPD */
    QTZ_U32 Request_DW1; /* VPD Read and Write: number of bytes */
    QTZ_U8 Request_Data[NVMEMI_REQUEST_DATA_SIZE];
} nvmemi_command_request_message, *pnvmemi_command_request_message;

/* The NVMe-MI data structures a response data frame may hold. */
typedef struct nvm_subsystem_info_data_structure {
    QTZ_U8 NUMP; /* number of ports, 0-based */
    QTZ_U8 MJR;  /* NVMe-MI major version */
    QTZ_U8 MNR;  /* NVMe-MI minor version */
    QTZ_U8 Reserved[29];
} nvm_subsystem_info_data_structure;

typedef struct port_info_pcie_data_structure {
    QTZ_U8 PCIEMPS; /* maximum payload size */
    QTZ_U8 PCIESLS; /* supported link speeds */
    QTZ_U8 PCIECLS; /* current link speed */
    QTZ_U8 PCIEMLW; /* maximum link width */
    QTZ_U8 PCIENLW; /* negotiated link width */
    QTZ_U8 PCIEPN;  /* port number */
    QTZ_U8 Reserved[18];
} port_info_pcie_data_structure;

typedef struct port_info_smbus_data_structure {
    QTZ_U8 VPDADDR;  /* VPD device address */
    QTZ_U8 MVPDFREQ; /* maximum VPD access frequency */
    QTZ_U8 MEADDR;   /* management endpoint address */
    QTZ_U8 SMBFREQ;  /* SMBus/I2C frequency */
    QTZ_U8 Reserved[20];
} port_info_smbus_data_structure;

typedef struct port_info_data_structure {
    QTZ_U8 PRTTYP; /* port type: 1 PCIe, 2 SMBus/I2C */
    QTZ_U8 Reserved;
    QTZ_U16 MMCTPTUS; /* maximum MCTP transmission unit size */
    QTZ_U32 MEB;      /* management endpoint buffer size */
    union {
        port_info_pcie_data_structure PCIe;
        port_info_smbus_data_structure SMBus;
    } Port;
} port_info_data_structure;

typedef struct controller_info_data_structure {
    QTZ_U8 PORTID;
    QTZ_U8 Reserved1[4];
    QTZ_U8 PRII;  /* PCIe routing id information */
    QTZ_U16 PRI;  /* PCIe routing id */
    QTZ_U16 PCIVID;
    QTZ_U16 PCIDID;
    QTZ_U16 PCISVID;
    QTZ_U16 PCISDID;
    QTZ_U8 PCIESN; /* PCIe segment number */
    QTZ_U8 Reserved2[15];
} controller_info_data_structure;

typedef struct controller_health_data_structure {
    QTZ_U16 CTLID;
    QTZ_U16 CSTS;  /* controller status */
    QTZ_U16 CTEMP; /* composite temperature, kelvin */
    QTZ_U8 PDLU;   /* percentage used */
    QTZ_U8 SPARE;  /* available spare */
    QTZ_U8 CWARN;  /* critical warning */
    QTZ_U8 Reserved[7];
} controller_health_data_structure;

typedef struct nvm_subsystem_health_data_structure {
    QTZ_U8 NSS;   /* subsystem status */
    QTZ_U8 SW;    /* SMART warnings */
    QTZ_U8 CTEMP; /* composite temperature */
    QTZ_U8 PDLU;  /* percentage drive life used */
    QTZ_U16 CCS;  /* composite controller status */
    QTZ_U16 Reserved;
} nvm_subsystem_health_data_structure;

/* The VPD's areas in their FRU information layout. */
typedef struct vpd_common_header {
    QTZ_U8 FormatVersion;
    QTZ_U8 InternalUseOffset;
    QTZ_U8 ChassisInfoOffset;
    QTZ_U8 BoardInfoOffset;
    QTZ_U8 ProductInfoOffset; /* in 8-byte units */
    QTZ_U8 MultiRecordOffset; /* in 8-byte units */
    QTZ_U8 Pad;
    QTZ_U8 Checksum;
} vpd_common_header;

typedef struct vpd_product_info_area {
    QTZ_U8 FormatVersion;
    QTZ_U8 Length; /* in 8-byte units */
    QTZ_U8 LanguageCode;
    QTZ_U8 Fields[61]; /* type/length coded texts, checksum last */
} vpd_product_info_area;

typedef struct vpd_nvme_multirecord_area {
    QTZ_U8 RecordTypeId;
    QTZ_U8 RecordFormat;
    QTZ_U8 RecordLength;
    QTZ_U8 RecordChecksum;
    QTZ_U8 HeaderChecksum;
    QTZ_U8 Data[59];
} vpd_nvme_multirecord_area;

typedef struct vpd_nvme_pcie_port_multirecord_area {
    QTZ_U8 RecordTypeId;
    QTZ_U8 RecordFormat;
    QTZ_U8 RecordLength;
    QTZ_U8 RecordChecksum;
    QTZ_U8 HeaderChecksum;
    QTZ_U8 Data[11];
} vpd_nvme_pcie_port_multirecord_area;

typedef struct vpd_elements {
    vpd_common_header CommonHeader;
    vpd_product_info_area ProductInfo;
    vpd_nvme_multirecord_area NVMeMultiRecord;
    vpd_nvme_pcie_port_multirecord_area PCIePortMultiRecord;
    QTZ_U8 Reserved[98];
} vpd_elements;

typedef struct nvmemi_command_response_message {
    nvmemi_message_header Header;
    QTZ_U32 Status_Response; /* bits 0-7 Status, bits 8-31 NVMe_Management_Response */
    union {
        nvm_subsystem_info_data_structure SubsystemInfo;
        port_info_data_structure PortInfo;
        controller_info_data_structure ControllerInfo;
        controller_health_data_structure ControllerHealth;
        nvm_subsystem_health_data_structure SubsystemHealth;
        vpd_elements VPD;
        QTZ_U8 Response_Data[NVMEMI_RESPONSE_DATA_SIZE];
    } Response_Data_Frame;
    QTZ_U32 Message_Integrity_Check;
} nvmemi_command_response_message, *pnvmemi_command_response_message;

typedef struct nvmemi_admin_command_request_message {
    nvmemi_message_header Header;
    QTZ_U8 Opcode;
    QTZ_U8 Command_Flags;
    QTZ_U16 Controller_ID;
    QTZ_U32 Submission_Queue_Entry_Dword1;
    QTZ_U32 Submission_Queue_Entry_Dword2;
    QTZ_U32 Submission_Queue_Entry_Dword3;
    QTZ_U32 Submission_Queue_Entry_Dword4;
    QTZ_U32 Submission_Queue_Entry_Dword5;
    QTZ_U32 Data_Offset;
    QTZ_U32 Data_Length;
    QTZ_U32 Submission_Queue_Entry_Dword8;
    QTZ_U32 Submission_Queue_Entry_Dword9;
    QTZ_U32 Submission_Queue_Entry_Dword10;
    QTZ_U32 Submission_Queue_Entry_Dword11;
    QTZ_U32 Submission_Queue_Entry_Dword12;
    QTZ_U32 Submission_Queue_Entry_Dword13;
    QTZ_U32 Submission_Queue_Entry_Dword14;
    QTZ_U32 Submission_Queue_Entry_Dword15;
    QTZ_U8 Request_Data[NVMEMI_ADMIN_DATA_SIZE];
    QTZ_U32 Message_Integrity_Check;
} nvmemi_admin_command_request_message, *pnvmemi_admin_command_request_message;

typedef struct nvmemi_admin_command_response_message {
    nvmemi_message_header Header;
    QTZ_U32 Status_Reserved; /* bits 0-7 Status, bits 8-31 Reserved2 */
    QTZ_U32 Completion_Queue_Entry_Dword0;
    QTZ_U32 Completion_Queue_Entry_Dword1;
    QTZ_U32 Completion_Queue_Entry_Dword3;
    QTZ_U8 NVMe_Response_Data[NVMEMI_ADMIN_DATA_SIZE];
    QTZ_U32 Message_Integrity_Check;
} nvmemi_admin_command_response_message, *pnvmemi_admin_command_response_message;

#pragma pack(pop)

/* Header byte 0 from its fields; a field's bits beyond its width are dropped
 * here, so callers refuse such values before. */
static inline QTZ_U8 nvmemi_header_byte0(QTZ_U8 message_type, QTZ_U8 IC)
{
    return (QTZ_U8)((message_type & 0x7F) | (IC & 1) << 7);
}
static inline QTZ_U8 nvmemi_header_byte1(QTZ_U8 CSI, QTZ_U8 NVMe_MI_Msg_Type, QTZ_U8 ROR)
{
    return (QTZ_U8)((CSI & 1) | (NVMe_MI_Msg_Type & 0x0F) << 3 | (ROR & 1) << 7);
}
static inline QTZ_U8 nvmemi_message_type(const nvmemi_message_header *h) { return h->Byte0 & 0x7F; }
static inline QTZ_U8 nvmemi_IC(const nvmemi_message_header *h) { return h->Byte0 >> 7; }
static inline QTZ_U8 nvmemi_CSI(const nvmemi_message_header *h) { return h->Byte1 & 1; }
static inline QTZ_U8 nvmemi_msg_type(const nvmemi_message_header *h) { return (h->Byte1 >> 3) & 0x0F; }
static inline QTZ_U8 nvmemi_ROR(const nvmemi_message_header *h) { return h->Byte1 >> 7; }

static_assert(sizeof(nvmemi_message_header) == 4, "nvmemi_message_header size");
static_assert(offsetof(nvmemi_message_header, Byte1) == 1, "header byte 1");
static_assert(offsetof(nvmemi_message_header, Reserved1) == 2, "header Reserved1");

static_assert(sizeof(nvmemi_command_request_message) == 1040, "command request size");
static_assert(offsetof(nvmemi_command_request_message, Opcode) == 4, "command request Opcode");
static_assert(offsetof(nvmemi_command_request_message, Reserved2) == 5, "command request Reserved2");
static_assert(offsetof(nvmemi_command_request_message, Reserved3) == 6, "command request Reserved3");
static_assert(offsetof(nvmemi_command_request_message, Request_DW0) == 8, "command request DW0");
static_assert(offsetof(nvmemi_command_request_message, Request_DW1) == 12, "command request DW1");
static_assert(offsetof(nvmemi_command_request_message, Request_Data) == NVMEMI_COMMAND_DATA_OFFSET,
              "command request data");

static_assert(sizeof(nvm_subsystem_info_data_structure) == 32, "subsystem info size");
static_assert(sizeof(port_info_pcie_data_structure) == 24, "PCIe port data size");
static_assert(sizeof(port_info_smbus_data_structure) == 24, "SMBus port data size");
static_assert(sizeof(port_info_data_structure) == 32, "port info size");
static_assert(offsetof(port_info_data_structure, MMCTPTUS) == 2, "port info MMCTPTUS");
static_assert(offsetof(port_info_data_structure, MEB) == 4, "port info MEB");
static_assert(offsetof(port_info_data_structure, Port) == 8, "port info port data");
static_assert(sizeof(controller_info_data_structure) == 32, "controller info size");
static_assert(offsetof(controller_info_data_structure, PRII) == 5, "controller info PRII");
static_assert(offsetof(controller_info_data_structure, PRI) == 6, "controller info PRI");
static_assert(offsetof(controller_info_data_structure, PCIVID) == 8, "controller info PCIVID");
static_assert(offsetof(controller_info_data_structure, PCISDID) == 14, "controller info PCISDID");
static_assert(offsetof(controller_info_data_structure, PCIESN) == 16, "controller info PCIESN");
static_assert(sizeof(controller_health_data_structure) == 16, "controller health size");
static_assert(offsetof(controller_health_data_structure, CTEMP) == 4, "controller health CTEMP");
static_assert(offsetof(controller_health_data_structure, CWARN) == 8, "controller health CWARN");
static_assert(sizeof(nvm_subsystem_health_data_structure) == 8, "subsystem health size");
static_assert(offsetof(nvm_subsystem_health_data_structure, CCS) == 4, "subsystem health CCS");
static_assert(sizeof(vpd_common_header) == 8, "VPD common header size");
static_assert(sizeof(vpd_product_info_area) == 64, "VPD product info size");
static_assert(sizeof(vpd_nvme_multirecord_area) == 64, "VPD NVMe multirecord size");
static_assert(sizeof(vpd_nvme_pcie_port_multirecord_area) == 16, "VPD PCIe port multirecord size");
static_assert(sizeof(vpd_elements) == 250, "VPD elements size");
static_assert(offsetof(vpd_elements, ProductInfo) == 8, "VPD product info");
static_assert(offsetof(vpd_elements, NVMeMultiRecord) == 72, "VPD NVMe multirecord");
static_assert(offsetof(vpd_elements, PCIePortMultiRecord) == 136, "VPD PCIe port multirecord");
static_assert(offsetof(vpd_elements, Reserved) == 152, "VPD reserved");

static_assert(sizeof(nvmemi_command_response_message) == 1036, "command response size");
static_assert(offsetof(nvmemi_command_response_message, Status_Response) == 4, "command response status");
static_assert(offsetof(nvmemi_command_response_message, Response_Data_Frame) == NVMEMI_RESPONSE_DATA_OFFSET,
              "command response data");
static_assert(offsetof(nvmemi_command_response_message, Message_Integrity_Check) == 1032,
              "command response integrity check");

static_assert(sizeof(nvmemi_admin_command_request_message) == 4168, "admin request size");
static_assert(offsetof(nvmemi_admin_command_request_message, Opcode) == 4, "admin request Opcode");
static_assert(offsetof(nvmemi_admin_command_request_message, Command_Flags) == 5, "admin request flags");
static_assert(offsetof(nvmemi_admin_command_request_message, Controller_ID) == 6, "admin request controller");
static_assert(offsetof(nvmemi_admin_command_request_message, Submission_Queue_Entry_Dword1) == 8, "SQE DW1");
static_assert(offsetof(nvmemi_admin_command_request_message, Submission_Queue_Entry_Dword2) == 12, "SQE DW2");
static_assert(offsetof(nvmemi_admin_command_request_message, Submission_Queue_Entry_Dword3) == 16, "SQE DW3");
static_assert(offsetof(nvmemi_admin_command_request_message, Submission_Queue_Entry_Dword4) == 20, "SQE DW4");
static_assert(offsetof(nvmemi_admin_command_request_message, Submission_Queue_Entry_Dword5) == 24, "SQE DW5");
static_assert(offsetof(nvmemi_admin_command_request_message, Data_Offset) == 28, "admin request Data_Offset");
static_assert(offsetof(nvmemi_admin_command_request_message, Data_Length) == 32, "admin request Data_Length");
static_assert(offsetof(nvmemi_admin_command_request_message, Submission_Queue_Entry_Dword8) == 36, "SQE DW8");
static_assert(offsetof(nvmemi_admin_command_request_message, Submission_Queue_Entry_Dword9) == 40, "SQE DW9");
static_assert(offsetof(nvmemi_admin_command_request_message, Submission_Queue_Entry_Dword10) == 44, "SQE DW10");
static_assert(offsetof(nvmemi_admin_command_request_message, Submission_Queue_Entry_Dword11) == 48, "SQE DW11");
static_assert(offsetof(nvmemi_admin_command_request_message, Submission_Queue_Entry_Dword12) == 52, "SQE DW12");
static_assert(offsetof(nvmemi_admin_command_request_message, Submission_Queue_Entry_Dword13) == 56, "SQE DW13");
static_assert(offsetof(nvmemi_admin_command_request_message, Submission_Queue_Entry_Dword14) == 60, "SQE DW14");
static_assert(offsetof(nvmemi_admin_command_request_message, Submission_Queue_Entry_Dword15) == 64, "SQE DW15");
static_assert(offsetof(nvmemi_admin_command_request_message, Request_Data) == NVMEMI_ADMIN_REQUEST_DATA_OFFSET,
              "admin request data");
static_assert(offsetof(nvmemi_admin_command_request_message, Message_Integrity_Check) == 4164,
              "admin request integrity check");

static_assert(sizeof(nvmemi_admin_command_response_message) == NVMEMI_ADMIN_RECEIVE_SIZE, "admin response size");
static_assert(offsetof(nvmemi_admin_command_response_message, Status_Reserved) == 4, "admin response status");
static_assert(offsetof(nvmemi_admin_command_response_message, Completion_Queue_Entry_Dword0) == 8, "CQE DW0");
static_assert(offsetof(nvmemi_admin_command_response_message, Completion_Queue_Entry_Dword1) == 12, "CQE DW1");
static_assert(offsetof(nvmemi_admin_command_response_message, Completion_Queue_Entry_Dword3) == 16, "CQE DW3");
static_assert(offsetof(nvmemi_admin_command_response_message, NVMe_Response_Data) ==
                  NVMEMI_ADMIN_RESPONSE_DATA_OFFSET,
              "admin response data");
static_assert(offsetof(nvmemi_admin_command_response_message, Message_Integrity_Check) == 4116,
              "admin response integrity check");

#endif
