// CDW12 of a vendor command and the checks of a reply block's head.
#include <gtest/gtest.h>

#include <string.h>

#include "qtz_admin.h"

namespace {

TEST(VendorFrame, Cdw12FromClassSubOperationAndParameter)
{
    // The class fills the low byte and the sub-operation the next, while the parameter takes the
    // upper 16 bits: 7 gives 0x0007, then 08, then E5.
    EXPECT_EQ(QTZ_VendorCDW12(QTZ_NVME_CLASS_VD, VendorOp_GetVDInfo, 0), 0x000000E2u);
    EXPECT_EQ(QTZ_VendorCDW12(QTZ_NVME_CLASS_BGA, VendorOp_GetBGAStatus, 0), 0x000002E3u);
    EXPECT_EQ(QTZ_VendorCDW12(QTZ_NVME_CLASS_NS, VendorOp_GetNSSmartLog, 7), 0x000708E5u);

    NVME_AP_Opcode op;
    memset(&op, 0, sizeof(op));
    op.opcode = QTZ_NVME_CLASS_VD;
    op.subOpcode = VendorOp_CreateVD;
    // The two fields share the upper half of CDW12, sbs in bits 16 to 23 and raidMode in bits 24
    // to 31, so 1 and 6 read as 0x0601.
    op.unit.create_vd.sbs = 1;
    op.unit.create_vd.raidMode = 6;
    EXPECT_EQ(QTZ_VendorCDW12FromOpcode(&op), 0x060103E2u);
    op.subOpcode = VendorOp_DeleteVD;
    // Clears the create_vd values, which must not show up in the parameter of the delete command.
    memset(&op.unit, 0, sizeof(op.unit));
    op.unit.delete_vd.id = 0x1234;
    EXPECT_EQ(QTZ_VendorCDW12FromOpcode(&op), 0x123404E2u);
    op.opcode = QTZ_NVME_CLASS_ADAPTER;
    op.subOpcode = VendorOp_ReadPCIeRegister;
    memset(&op.unit, 0, sizeof(op.unit));
    op.unit.pcie_register.id = 4;
    EXPECT_EQ(QTZ_VendorCDW12FromOpcode(&op), 0x000409E0u);
}

TEST(VendorFrame, ReplyHeadChecks)
{
    struct Row {
        const char head[6];
        // sign expects the three letters alone; good also needs byte 4 to be zero, so the refusal
        // row has the sign and is not good.
        QTZ_BOOLEAN sign;
        QTZ_BOOLEAN good;
    };
    const Row rows[] = {
        {{'Q', 'T', 'Z', 0, 0, 0}, 1, 1},
        {{'Q', 'T', 'Z', 'x', 0, 0}, 1, 1},   // byte 3 is not looked at
        {{'Q', 'T', 'Z', 0, 3, 0}, 1, 0},     // a refusal of the controller
        {{'q', 't', 'z', 0, 0, 0}, 0, 0},     // the letters in another case
        {{'Q', 'T', 'X', 0, 0, 0}, 0, 0},
    };
    for (const Row &row : rows) {
        NVMEReceiveData block;
        memset(&block, 0, sizeof(block));
        memcpy(&block, row.head, sizeof(row.head));
        EXPECT_EQ(QTZ_ReplyHasSign(&block), row.sign) << row.head;
        EXPECT_EQ(QTZ_ReplyIsGood(&block), row.good) << row.head;
    }
}

}  // namespace
