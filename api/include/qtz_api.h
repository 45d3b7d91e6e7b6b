/* Front door of the controller access library: start-up, shut-down, the
 * registry's answers and the calls through which commands reach a controller. */
#ifndef QTZ_API_H
#define QTZ_API_H

#include "qtz_admin.h"
#include "qtz_records.h"
#include "qtz_types.h"

/* The status word when the adapter's management handle does not open (-22). */
#define QTZ_STATUS_NO_HANDLE 0xFFFFFFEAu

/* Start-up: discovery fills the registry, then the boot-volume scan runs. */
void QTZ_Init(void);
/* Shut-down: releases what start-up made; nothing of the library is used after. */
void QTZ_Final(void);
QTZ_U8 QTZ_IsSysDenied(void);

/* Registry answers; an index must be below the count. */
QTZ_U16 QTZ_Adapter_GetCount(void);
QTZ_U8 QTZ_Adapter_GetOneBaseMode(void);
char *QTZ_Adapter_GetDeviceFun(QTZ_U16 index);    /* "bb:dd.ff" in hexadecimal */
char *QTZ_Adapter_GetDevicePath(QTZ_U16 index);   /* the driver's adapter name */
int QTZ_Adapter_GetSlotID(QTZ_U16 index);         /* board slot, -1 when unknown */
char *QTZ_Adapter_GetDeviceSUBNQN(QTZ_U16 index);
/* The cached NQN text as discovery takes it from Identify Controller data:
 * bytes 768 to 827 at text positions 0 to 59 (a NUL byte as a blank), then
 * byte 828 in decimal and NULs up to position 91. The rest of the text is
 * left as it is. */
void QTZ_SUBNQNFromIdentify(const QTZ_U8 *identify, char *text);
/* The vendor-id filter of discovery (0: none), set before QTZ_Init. */
QTZ_U16 *QTZ_Adapter_GetDeviceVID(void);

/* Index of the controller whose position text (or NQN text) equals the
 * text; the last equal one wins. 1 when found, else 0 and the index is
 * unchanged. */
QTZ_BOOLEAN findAdapterId(const char *text, QTZ_U8 *index);
QTZ_BOOLEAN SetAdapterIdFromSUBNQN(const char *text, QTZ_U8 *index);

/* Standard admin commands with up to six dwords from CDW10; only the
 * opcodes the library allows are sent. Prints a non-zero status word. */
QTZ_U32 QTZ_Adapter_Admin(QTZ_U8 index, QTZ_U8 opcode, QTZ_U32 nsid, QTZ_U32 *cdws, QTZ_U8 cdwCount,
                          void *inData, QTZ_U16 inLength, void *outData, QTZ_U16 outLength);
/* I/O commands: nothing is sent on this platform; silent. The data lengths
 * are 32-bit: an I/O command moves more than 65535 bytes. */
QTZ_U32 QTZ_Adapter_NVM(QTZ_U8 index, QTZ_U8 opcode, QTZ_U32 nsid, QTZ_U32 *cdws, QTZ_U8 cdwCount,
                        void *inData, QTZ_U32 inLength, void *outData, QTZ_U32 outLength);
/* A filled command record, any opcode; prints a non-zero status word. */
QTZ_U32 QTZ_Adapter_PassthruAdmin(QTZ_U8 index, p_qtz_admin_command_format cmd, void *inData,
                                  QTZ_U16 inLength, void *outData, QTZ_U16 outLength);
/* The same without printing. */
QTZ_U32 QTZ_Adapter_PassthruAdmin_no_status_code(QTZ_U8 index, p_qtz_admin_command_format cmd,
                                                 void *inData, QTZ_U16 inLength, void *outData,
                                                 QTZ_U16 outLength);

/* QTZ_Adapter_PassthruAdmin that also hands back completion dword 0 (the
 * answer of Get Features) in *dw0: 0 when the command failed. Prints a
 * non-zero status word. */
QTZ_U32 QTZ_Adapter_PassthruAdmin_dw0(QTZ_U8 index, p_qtz_admin_command_format cmd, void *inData,
                                      QTZ_U16 inLength, void *outData, QTZ_U16 outLength,
                                      QTZ_U32 *dw0);

/* Prints a non-zero status word as one line on standard output. */
void _showStatusCode(QTZ_U32 status);
/* The controller's own text for the low byte of a code. */
const char *_vcErrorMessage(QTZ_U32 code);
/* The NVMe command-specific title for the low byte of a code. */
const char *_cssErrorMessage(QTZ_U32 code);

/* The controller information read; the command set provides it. Returns 0 on success. */
QTZ_U32 QTZ_Adapter_GetSimpleInfo(QTZ_U8 index, PNVME_Adapter_Info info);

/* The namespace records of a request: a bare array of NVME_NS_Info. */
typedef NVME_NS_Info NVME_NS_Info_Request, *PNVME_NS_Info_Request;

/* Fills ns_info with numOfNS namespace records of the controller (at most
 * those one reply holds); 0 success, 1 failure (the status line is printed). */
QTZ_U32 QTZ_NS_GetInfo(QTZ_U8 adapter_id, PNVME_NS_Info_Request ns_info, QTZ_U32 numOfNS);
/* The answers of QTZ_VD_Has_OS. Only QTZ_VD_OS_HOLDS says that the VD holds
 * the boot volume, and only QTZ_VD_OS_NONE that it does not: a guard that
 * deletes or erases refuses on QTZ_VD_OS_UNDECIDED as on QTZ_VD_OS_HOLDS. */
#define QTZ_VD_OS_NONE 0x0
/* Cannot tell: the controller's namespace records or its information could
 * not be read, or the boot-volume scan could not decide for the controller
 * (a host tool failed, or the boot record of a controller that holds the
 * boot disk could not be made). */
#define QTZ_VD_OS_UNDECIDED 0x1
#define QTZ_VD_OS_HOLDS 0x100

/* Whether a namespace of VD vd_id on the controller holds the host's boot
 * volume: one of the QTZ_VD_OS_* answers above. maxNS is the controller's
 * MaxNS. */
QTZ_U32 QTZ_VD_Has_OS(QTZ_U8 adapter_id, QTZ_U16 vd_id, QTZ_U8 maxNS);

#endif
