/* The admin command record that commands fill, and the vendor command frame. */
#ifndef QTZ_ADMIN_H
#define QTZ_ADMIN_H

#include <stddef.h>
#include <string.h>

#include "qtz_types.h"

#pragma pack(push, 1)

/* One admin command as the commands fill it. Only the low byte of CDW[0],
 * CDW[1], CDW[2] and CDW[10] to CDW[15] reach the controller. */
typedef struct qtz_admin_command_format {
    QTZ_U32 CDW[18];
    QTZ_U16 cdw_flag;   /* bit n set when CDW[n] was filled; never sent */
    QTZ_U16 control_id; /* never sent */
    QTZ_U16 rsvd0[2];
} qtz_admin_command_format, *p_qtz_admin_command_format;

/* Head of a vendor reply block. */
typedef struct NVMEReceiveData {
    QTZ_U8 sign[4]; /* "QTZ" in bytes 0-2; byte 3 is not checked */
    QTZ_U8 cmd_status;
    QTZ_U8 reserved[3];
    QTZ_U8 data[4088];
} NVMEReceiveData, *PNVMEReceiveData;

/* Send block of the pair exchange (host to controller). */
typedef struct NVMESendData {
    QTZ_U8 sign[4];        /* "QTZ" and a zero byte */
    QTZ_U8 cmd_length;     /* command words carried, at most 4 */
    QTZ_U8 data_offset;    /* 16 */
    QTZ_U16 data_length;   /* bytes of request data */
    QTZ_U16 vendor_cmd[4]; /* low 16 bits of the command words */
    QTZ_U8 data[4080];
} NVMESendData, *PNVMESendData;

#pragma pack(pop)

static_assert(sizeof(NVMESendData) == 4096, "NVMESendData size");
static_assert(offsetof(NVMESendData, cmd_length) == 4, "cmd_length offset");
static_assert(offsetof(NVMESendData, data_offset) == 5, "data_offset offset");
static_assert(offsetof(NVMESendData, data_length) == 6, "data_length offset");
static_assert(offsetof(NVMESendData, vendor_cmd) == 8, "vendor_cmd offset");
static_assert(offsetof(NVMESendData, data) == 16, "send data offset");
static_assert(sizeof(qtz_admin_command_format) == 80, "qtz_admin_command_format size");
static_assert(offsetof(qtz_admin_command_format, cdw_flag) == 72, "cdw_flag offset");
static_assert(offsetof(qtz_admin_command_format, control_id) == 74, "control_id offset");
static_assert(sizeof(NVMEReceiveData) == 4096, "NVMEReceiveData size");
static_assert(offsetof(NVMEReceiveData, cmd_status) == 4, "cmd_status offset");
static_assert(offsetof(NVMEReceiveData, data) == 8, "data offset");

/* Request classes: the low byte of CDW12 of a vendor command. */
enum {
    QTZ_NVME_CLASS_ADAPTER = 0xE0,
    QTZ_NVME_CLASS_PD = 0xE1,
    QTZ_NVME_CLASS_VD = 0xE2,
    QTZ_NVME_CLASS_BGA = 0xE3,
    QTZ_NVME_CLASS_EVENT = 0xE4,
    QTZ_NVME_CLASS_NS = 0xE5,
    QTZ_NVME_CLASS_DEBUG = 0xFE,
};

/* Admin opcodes: the standard ones the program sends and the vendor ones. */
enum nvme_admin_opcode {
    nvme_admin_get_log_page = 0x02,
    nvme_admin_identify = 0x06,
    nvme_admin_set_features = 0x09,
    nvme_admin_get_features = 0x0A,
    nvme_admin_ns_mgmt = 0x0D,
    nvme_admin_activate_fw = 0x10,
    nvme_admin_download_fw = 0x11,
    nvme_admin_ns_attach = 0x15,
    nvme_admin_vf_management = 0x1C,
    nvme_admin_nvme_mi_send = 0x1D,
    nvme_admin_nvme_mi_recv = 0x1E,
    nvme_admin_format_nvm = 0x80,
    nvme_admin_namespace_idt = 0xC1,
    nvme_admin_backend_passthru_read = 0xC2,
    nvme_admin_backend_passthru_write = 0xC3,
    nvme_admin_vendor_data_write = 0xC7,
    nvme_admin_pair_send = 0xCB,
    nvme_admin_pair_receive = 0xCE,
    nvme_admin_mfnd_child_ctrl = 0xD0,
    nvme_admin_mfnd_manage = 0xD1,
    nvme_admin_mfnd_identify = 0xD2,
    nvme_admin_vendor_op = 0xE2,
};

/* The opcodes a caller of sendCommand names for the two halves of the pair
 * exchange; the NVMe device sends them as nvme_admin_pair_send and
 * nvme_admin_pair_receive. The pair device's own sendCommand is called with
 * QTZ_PAIR_REQUEST_OPCODE, which it does not look at. */
enum {
    QTZ_PAIR_REQUEST_OPCODE = 0xFA,
    QTZ_PAIR_SEND_OPCODE = 0xFB,
    QTZ_PAIR_RECEIVE_OPCODE = 0xFC,
};

/* NVM command set opcodes. */
enum nvme_opcode {
    nvme_cmd_write = 0x01,
    nvme_cmd_read = 0x02,
    nvme_cmd_write_uncor = 0x04,
    nvme_cmd_compare = 0x05,
    nvme_cmd_write_zero = 0x08,
};

/* Vendor sub-operations (the byte after the class in CDW12), by class. */
enum {
    /* QTZ_NVME_CLASS_ADAPTER */
    VendorOp_GetAdapterInfo = 0x00,
    VendorOp_GetAdapterConfig = 0x01,
    VendorOp_SetAdapterConfig = 0x02,
    VendorOp_SetTime = 0x03,
    VendorOp_GetOEMData = 0x04,
    VendorOp_SetLED = 0x07, /* end point here; root complex in QTZ_NVME_CLASS_PD */
    VendorOp_WriteSPI = 0x08,
    VendorOp_ReadPCIeRegister = 0x09,
    VendorOp_WritePCIeRegister = 0x0A,
    VendorOp_SPCommit = 0x0B,
    VendorOp_SetFlashToolSwitch = 0x0D,
    VendorOp_SetSRIOV = 0x0E,
    VendorOp_DumpHBAInfo = 0x0F,
    VendorOp_SetVPDTarget = 0x10,
    VendorOp_SetGPIO = 0x11,
    VendorOp_SetDebugLevel = 0x12,
    VendorOp_SetOEMData = 0x13,
    VendorOp_TestI2C = 0x14,
    VendorOp_SetProtection = 0x15,
    VendorOp_SetCommandSupport = 0x16,
    VendorOp_SetQoS = 0x17,
    VendorOp_GetQoS = 0x18,
    VendorOp_SetGPIOInverse = 0x19,
    VendorOp_GetGPIOInverse = 0x1A,
    VendorOp_CheckAlive = 0x1E,
    VendorOp_GetIOMonitorRaw = 0x1F,
    VendorOp_GetIOMonitorStatistics = 0x20,
    VendorOp_SwitchFeature = 0x21,
    VendorOp_GetIOQueueNumber = 0x24,
};
enum {
    /* QTZ_NVME_CLASS_PD (VendorOp_SetLED = 0x07 too) */
    VendorOp_GetPDInfo = 0x00,
    VendorOp_PDOEM = 0x03,
    VendorOp_ResetDevice = 0x08,
    VendorOp_ImportPDNSTable = 0x09,
    VendorOp_OfflinePD = 0x0B,
    VendorOp_GetPDAER = 0x0C,
};
enum {
    /* QTZ_NVME_CLASS_VD */
    VendorOp_GetVDInfo = 0x00,
    VendorOp_GetVDConfig = 0x01,
    VendorOp_SetVDConfig = 0x02,
    VendorOp_CreateVD = 0x03,
    VendorOp_DeleteVD = 0x04,
    VendorOp_ImportVD = 0x06,
};
enum {
    /* QTZ_NVME_CLASS_BGA */
    VendorOp_GetPDBGAStatus = 0x01,
    VendorOp_GetBGAStatus = 0x02,
    VendorOp_ControlPDBGA = 0x03,
    VendorOp_ControlBGA = 0x04,
    VendorOp_StartPDMediaPatrol = 0x05,
    VendorOp_StartVDInit = 0x06,
    VendorOp_StartRebuild = 0x07,
    VendorOp_StartVDSync = 0x08,
    VendorOp_StartVDMigrate = 0x09,
    VendorOp_StartVDMediaPatrol = 0x0A,
};
enum {
    /* QTZ_NVME_CLASS_EVENT */
    VendorOp_GetEventStatus = 0x01,
};
enum {
    /* QTZ_NVME_CLASS_NS */
    VendorOp_GetNSInfo = 0x00,
    VendorOp_GetNSInfoOfVD = 0x01,
    VendorOp_InitNS = 0x02,
    VendorOp_SetNSSharing = 0x03,
    VendorOp_CreateNS = 0x04,
    VendorOp_GetNMIC = 0x05,
    VendorOp_GetNSSmartLog = 0x08,
};
enum {
    /* QTZ_NVME_CLASS_DEBUG */
    VendorOp_GetSPILogPage = 0x00,
    VendorOp_GetDumpStatus = 0x01,
    VendorOp_GetSPILogSwitch = 0x02,
    VendorOp_SetSPILogSwitch = 0x03,
    VendorOp_GetEventText = 0x04,
    VendorOp_GetVDMLog = 0x06,
    VendorOp_SetVDMLogSwitch = 0x07,
    VendorOp_GetVDMLogSwitch = 0x08,
};

#pragma pack(push, 1)

/* Parameter records of the upper half of CDW12 of a vendor command. The
 * users of a sub-operation give each its fields; those not described yet
 * carry their two bytes as reserved. */
typedef struct NVME_AP_GPIO_Setting {
    QTZ_U16 setDefault; /* 1: the setting of the controller information; 0: firmware default */
} NVME_AP_GPIO_Setting;
typedef struct NVME_AP_PCIe_Register {
    QTZ_U8 id; /* PCIe core id */
    QTZ_U8 reserved;
} NVME_AP_PCIe_Register;
typedef struct NVME_AP_SP_COMMIT {
    QTZ_U8 type; /* image type */
    QTZ_U8 reserved;
} NVME_AP_SP_COMMIT;
typedef struct NVME_AP_Delete_VD {
    QTZ_U16 id;
} NVME_AP_Delete_VD;
typedef struct NVME_AP_Create_VD {
    QTZ_U8 sbs : 4; /* stripe code: 0 128 KB, 1 256 KB, 2 512 KB */
    QTZ_U8 reserved : 4;
    QTZ_U8 raidMode;
} NVME_AP_Create_VD;
typedef struct NVME_AP_Init_NS {
    QTZ_U16 pdid;
} NVME_AP_Init_NS;
typedef struct NVME_AP_Sharing_NS {
    QTZ_U16 nsid;
} NVME_AP_Sharing_NS;
typedef struct NVME_AP_Create_NS {
    QTZ_U8 pdvdid; /* PD id plus one */
    QTZ_U8 cid;    /* controller id */
} NVME_AP_Create_NS;
typedef struct NVME_AP_Delete_NS {
    QTZ_U8 reserved[2];
} NVME_AP_Delete_NS;
typedef struct NVME_AP_Get_Unused_NS {
    QTZ_U8 reserved[2];
} NVME_AP_Get_Unused_NS;
typedef struct NVME_AP_Set_nmic {
    QTZ_U8 reserved[2];
} NVME_AP_Set_nmic;
typedef struct NVME_AP_Ns_Get_sinfo_Vd {
    QTZ_U8 reserved[2];
} NVME_AP_Ns_Get_sinfo_Vd;
typedef struct NVME_SP_SetDebug_level {
    QTZ_U16 debuglevel; /* 0 normal, 1 error only */
} NVME_SP_SetDebug_level;
typedef struct NVME_SP_GetNMIC {
    QTZ_U8 reserved[2];
} NVME_SP_GetNMIC;
typedef struct NVME_SP_NS_SMART {
    QTZ_U16 nsid;
} NVME_SP_NS_SMART;
typedef struct NVME_PD_FLUSH {
    QTZ_U8 reserved[2];
} NVME_PD_FLUSH;
typedef struct NVME_NS_BACKUP {
    QTZ_U8 reserved[2];
} NVME_NS_BACKUP;
typedef struct NVME_QOS {
    QTZ_U16 hostid; /* 0 to 33 */
} NVME_QOS;
typedef struct NVME_INVERSE {
    QTZ_U8 value; /* 1 inverse, 0 not */
    QTZ_U8 reserved;
} NVME_INVERSE;
typedef struct NVME_AP_SWITCH_FEATURE {
    QTZ_U16 switchFeature; /* 0 single port, 1 dual port */
} NVME_AP_SWITCH_FEATURE;

/* CDW14 of the backend device reset (class E1h, sub-operation 08h). */
typedef struct NVME_AP_Reset {
    QTZ_U16 id;    /* PD id (device, perstn) or power pin id (power) */
    QTZ_U8 type;   /* 0 device, 1 power, 2 perstn */
    QTZ_U8 action; /* 0 cycle, 1 on, 2 off */
} NVME_AP_Reset;

/* CDW14 and CDW15 of the LED command (sub-operation 07h of class E0h for an
 * end point, E1h for a root complex). */
typedef struct NVME_AP_LED {
    QTZ_U16 id;    /* end point or root complex number */
    QTZ_U8 status; /* 0 off, 1 on, 2 slow blink, 3 quick blink */
    QTZ_U8 reserved[5];
} NVME_AP_LED;

/* CDW12 of a vendor command. */
typedef struct NVME_AP_Opcode {
    QTZ_U8 opcode;    /* request class */
    QTZ_U8 subOpcode; /* sub-operation within the class */
    union {
        QTZ_U8 reserved[2];
        NVME_AP_GPIO_Setting gpio_settings;
        NVME_AP_PCIe_Register pcie_register;
        NVME_AP_SP_COMMIT sp_commit;
        NVME_AP_Delete_VD delete_vd;
        NVME_AP_Create_VD create_vd;
        NVME_AP_Init_NS init_ns;
        NVME_AP_Sharing_NS sharing_ns;
        NVME_AP_Create_NS create_ns;
        NVME_AP_Delete_NS delete_ns;
        NVME_AP_Get_Unused_NS get_unused_ns_pd_id;
        NVME_AP_Set_nmic nmic_ns_id;
        NVME_AP_Ns_Get_sinfo_Vd sinfo_vd;
        NVME_SP_SetDebug_level debug_lv;
        NVME_SP_GetNMIC getNMIC;
        NVME_SP_NS_SMART nsSMART;
        NVME_PD_FLUSH pdFlush;
        NVME_NS_BACKUP nsBackup;
        NVME_QOS qos;
        NVME_INVERSE inverse;
        NVME_AP_SWITCH_FEATURE switch_feature;
    } unit;
} NVME_AP_Opcode, *PNVME_AP_Opcode;

#pragma pack(pop)

static_assert(sizeof(NVME_AP_Create_VD) == 2, "NVME_AP_Create_VD size");
static_assert(sizeof(NVME_AP_Reset) == 4, "NVME_AP_Reset size");
static_assert(offsetof(NVME_AP_Reset, type) == 2, "NVME_AP_Reset type offset");
static_assert(offsetof(NVME_AP_Reset, action) == 3, "NVME_AP_Reset action offset");
static_assert(sizeof(NVME_AP_LED) == 8, "NVME_AP_LED size");
static_assert(offsetof(NVME_AP_LED, status) == 2, "NVME_AP_LED status offset");
static_assert(sizeof(NVME_AP_Opcode) == 4, "NVME_AP_Opcode size");
static_assert(offsetof(NVME_AP_Opcode, subOpcode) == 1, "subOpcode offset");
static_assert(offsetof(NVME_AP_Opcode, unit) == 2, "unit offset");

/* CDW12 of a vendor command: class, sub-operation and the 16-bit parameter. */
static inline QTZ_U32 QTZ_VendorCDW12(QTZ_U8 requestClass, QTZ_U8 subOpcode, QTZ_U16 parameter)
{
    return (QTZ_U32)requestClass | ((QTZ_U32)subOpcode << 8) | ((QTZ_U32)parameter << 16);
}

/* The same from a filled NVME_AP_Opcode, its parameter bytes in order. */
static inline QTZ_U32 QTZ_VendorCDW12FromOpcode(const NVME_AP_Opcode *op)
{
    QTZ_U8 parameter[2];
    memcpy(parameter, &op->unit, sizeof(parameter));
    return (QTZ_U32)op->opcode | ((QTZ_U32)op->subOpcode << 8) | ((QTZ_U32)parameter[0] << 16) |
           ((QTZ_U32)parameter[1] << 24);
}

/* The three letters that open every vendor reply and send block. */
#define QTZ_SIGN_0 'Q'
#define QTZ_SIGN_1 'T'
#define QTZ_SIGN_2 'Z'

/* Bytes 0-2 of a reply block read "QTZ" (byte 3 is not looked at). */
static inline QTZ_BOOLEAN QTZ_ReplyHasSign(const void *block)
{
    const QTZ_U8 *b = (const QTZ_U8 *)block;
    return b[0] == QTZ_SIGN_0 && b[1] == QTZ_SIGN_1 && b[2] == QTZ_SIGN_2;
}

/* The sign-and-status check: "QTZ" and a zero status byte. */
static inline QTZ_BOOLEAN QTZ_ReplyIsGood(const void *block)
{
    return QTZ_ReplyHasSign(block) && ((const NVMEReceiveData *)block)->cmd_status == 0;
}

#endif
