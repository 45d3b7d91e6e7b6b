#include "Functions/standard/mi_transport.h"

#include <stdio.h>
#include <string.h>

#include "common.h"
#include "qtz_admin.h"
#include "qtz_api.h"

QTZ_U32 miSend(const void *message, QTZ_U16 length) {
    // A length of 64 gives 16 dwords and so 15. The length must be at least 4, as a smaller one
    // wraps below zero.
    QTZ_U32 cdws[2] = {0, static_cast<QTZ_U32>(length / 4) - 1};
    return QTZ_Adapter_Admin(gCurrentAdapter, nvme_admin_nvme_mi_send, 0, cdws, 2, const_cast<void *>(message),
                             length, NULL, 0);
}

QTZ_U32 miReceive(void *buffer, QTZ_U16 length) {
    return QTZ_Adapter_Admin(gCurrentAdapter, nvme_admin_nvme_mi_recv, 0, NULL, 0, NULL, 0, buffer, length);
}

QTZ_U32 miReceiveCommandResponse(MiCommandAnswer &answer) {
    memset(answer.bytes, 0, sizeof answer.bytes);
    const QTZ_U32 status = miReceive(answer.bytes, sizeof answer.bytes);
    if (status != 0) return status;
    // Transport success alone is not enough: the endpoint's own Status is handed back in the same
    // return value.
    return answer.bytes[offsetof(nvmemi_command_response_message, Status_Response)];
}

nvmemi_command_request_message miFixedRequest(QTZ_U8 opcode, QTZ_U32 dw0, QTZ_U32 dw1) {
    nvmemi_command_request_message request;
    memset(&request, 0, sizeof request);
    request.Header.Byte0 = nvmemi_header_byte0(NVMEMI_MCTP_MESSAGE_TYPE, 1);
    request.Header.Byte1 = nvmemi_header_byte1(0, NVMEMI_MSG_TYPE_MI_COMMAND, 0);
    request.Opcode = opcode;
    request.Request_DW0 = dw0;
    request.Request_DW1 = dw1;
    return request;
}

void miPrintRequestDwords(QTZ_U32 dw0, QTZ_U32 dw1) {
    fflush(stream);
    printf("offset mi_prp_data->Request_DW0: 0x%x\n", dw0);
    printf("offset mi_prp_data->Request_DW1: 0x%x\n", dw1);
    fflush(stdout);
}

void miListBytes(const QTZ_U8 *bytes, size_t count, QTZ_U32 first, const char *format) {
    fflush(stream);
    for (size_t i = 0; i < count; ++i) {
        // The test uses the address, not the index: with first 6 the break falls before index 2,
        // address 8.
        if ((first + static_cast<QTZ_U32>(i)) % 8 == 0) fputs("\n", stdout);
        printf(format, bytes[i]);
    }
    fputs("\n", stdout);
    fflush(stdout);
}

void miListDwordGroups(const QTZ_U8 *bytes, size_t count) {
    fflush(stream);
    for (size_t i = 0; i < count; ++i) {
        if (i % 4 == 0) printf("\nCDW%d ", static_cast<int>(i / 4));
        printf("0x%02x ", bytes[i]);
    }
    fflush(stdout);
}

bool miOpenOptionFile(int (&openRoutine)(const char *, const char *), const char *value, const char *mode) {
    char name[QTZ_FILE_NAME_MAX + 1];
    // The name must pass first; a refused one is never given to openRoutine.
    if (optionFileName(value, name) != 0 || openRoutine(name, mode) != 0) {
        fprintf(stream, "File is not exist.\n");
        return false;
    }
    return true;
}

int miReadMessageData(size_t needed, std::vector<QTZ_U8> &bytes) {
    bool more = false;
    const char *name = open_file_name();
    if (readInputData(file, name, NVMEMI_MAX_MESSAGE_SIZE - sizeof(nvmemi_command_request_message), bytes, &more) != 0)
        return 1;
    if (more) {
        fprintf(stream, "Input file is too large.\n");
        return 1;
    }
    return bytes.size() < needed ? refuseShortInput(name, bytes.size(), needed) : 0;
}
