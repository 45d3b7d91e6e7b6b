// The NVMe-MI message header: its two bytes from the fields and back.
#include <gtest/gtest.h>

#include "nvme_mi.h"

namespace {

// Packs known field values into the two header bytes and compares them with literals, then sets
// every field to its maximum and reads each one back through its accessor.
TEST(NvmeMiHeader, BytesOfTheFixedCommands)
{
    EXPECT_EQ(nvmemi_header_byte0(NVMEMI_MCTP_MESSAGE_TYPE, 1), 0x84);
    EXPECT_EQ(nvmemi_header_byte1(0, NVMEMI_MSG_TYPE_MI_COMMAND, 0), 0x08);
    EXPECT_EQ(nvmemi_header_byte1(0, NVMEMI_MSG_TYPE_ADMIN_COMMAND, 0), 0x10);
    EXPECT_EQ(nvmemi_header_byte1(1, NVMEMI_MSG_TYPE_MI_COMMAND, 1), 0x89);
}

TEST(NvmeMiHeader, FieldsReadBackFromTheBytes)
{
    nvmemi_message_header h = {};
    h.Byte0 = nvmemi_header_byte0(0x7F, 1);
    // The 4-bit message type sits in bits 3 to 6 between two one-bit flags: 0x80 | 0x0F << 3 |
    // 0x01 is 0xF9.
    h.Byte1 = nvmemi_header_byte1(1, 0x0F, 1);
    EXPECT_EQ(h.Byte0, 0xFF);
    EXPECT_EQ(h.Byte1, 0xF9);  // bits 1 and 2 stay reserved
    EXPECT_EQ(nvmemi_message_type(&h), 0x7F);
    EXPECT_EQ(nvmemi_IC(&h), 1);
    EXPECT_EQ(nvmemi_CSI(&h), 1);
    EXPECT_EQ(nvmemi_msg_type(&h), 0x0F);
    EXPECT_EQ(nvmemi_ROR(&h), 1);
    h.Byte0 = 0x04;
    h.Byte1 = 0x10;
    EXPECT_EQ(nvmemi_IC(&h), 0);
    EXPECT_EQ(nvmemi_msg_type(&h), NVMEMI_MSG_TYPE_ADMIN_COMMAND);
    EXPECT_EQ(nvmemi_ROR(&h), 0);
    EXPECT_EQ(nvmemi_CSI(&h), 0);
}

}  // namespace
