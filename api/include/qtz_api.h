/* Front door of the controller access library: start-up, shut-down, the
 * registry's answers and the calls through which commands reach a controller. */
#ifndef QTZ_API_H
#define QTZ_API_H

#include "qtz_admin.h"
#include "qtz_records.h"
#include "qtz_types.h"

void QTZ_Init(void);
void QTZ_Final(void);
QTZ_U8 QTZ_IsSysDenied(void);

QTZ_U16 QTZ_Adapter_GetCount(void);
QTZ_U8 QTZ_Adapter_GetOneBaseMode(void);
char *QTZ_Adapter_GetDeviceFun(QTZ_U16 index);
char *QTZ_Adapter_GetDevicePath(QTZ_U16 index);
int QTZ_Adapter_GetSlotID(QTZ_U16 index);
char *QTZ_Adapter_GetDeviceSUBNQN(QTZ_U16 index);
QTZ_U16 *QTZ_Adapter_GetDeviceVID(void);

QTZ_BOOLEAN findAdapterId(const char *text, QTZ_U8 *index);
QTZ_BOOLEAN SetAdapterIdFromSUBNQN(const char *text, QTZ_U8 *index);

QTZ_U32 QTZ_Adapter_Admin(QTZ_U8 index, QTZ_U8 opcode, QTZ_U32 nsid, QTZ_U32 *cdws, QTZ_U8 cdwCount,
                          void *inData, QTZ_U16 inLength, void *outData, QTZ_U16 outLength);
QTZ_U32 QTZ_Adapter_NVM(QTZ_U8 index, QTZ_U8 opcode, QTZ_U32 nsid, QTZ_U32 *cdws, QTZ_U8 cdwCount,
                        void *inData, QTZ_U16 inLength, void *outData, QTZ_U16 outLength);
QTZ_U32 QTZ_Adapter_PassthruAdmin(QTZ_U8 index, p_qtz_admin_command_format cmd, void *inData,
                                  QTZ_U16 inLength, void *outData, QTZ_U16 outLength);
QTZ_U32 QTZ_Adapter_PassthruAdmin_no_status_code(QTZ_U8 index, p_qtz_admin_command_format cmd,
                                                 void *inData, QTZ_U16 inLength, void *outData,
                                                 QTZ_U16 outLength);

/* Prints a non-zero status word as one line on standard output. */
void _showStatusCode(QTZ_U32 status);
const char *_vcErrorMessage(QTZ_U32 code);
const char *_cssErrorMessage(QTZ_U32 code);

/* The controller information read; the command set provides it. Returns 0 on success. */
QTZ_U32 QTZ_Adapter_GetSimpleInfo(QTZ_U8 index, PNVME_Adapter_Info info);

#endif
