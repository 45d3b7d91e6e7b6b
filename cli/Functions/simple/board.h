// Board functions of the controller that more than one command, or a test,
// reaches: the PCIe core register read and write that reg and pcie share,
// the PIO window walk of pcie, and the LED target of a PD.
#pragma once

#include "common.h"

// A 32-bit register of one of the controller's PCIe cores, through the
// current controller: traced, sent, and "Read register failed.\n" or
// "Write register failed.\n" on stream when the command fails (the status
// line is printed by the call). Both return the status word; a read that
// fails leaves 0 in *value.
QTZ_U32 readPCIeRegister(QTZ_U8 core, QTZ_U32 address, QTZ_U32 *value);
QTZ_U32 writePCIeRegister(QTZ_U8 core, QTZ_U32 address, QTZ_U32 data);

// The largest backend device the PIO window can name: its control word
// carries the device plus 0x90 in one byte.
constexpr QTZ_U32 kMaxBackendDevice = 0xFF - 0x90;

// Register access of backend device pcie_id (core pcie_id + 2); true when the
// command succeeded. A failed read yields 0.
bool read_reg(QTZ_U8 pcie_id, QTZ_U32 address, QTZ_U32 *value);
bool write_reg(QTZ_U8 pcie_id, QTZ_U32 address, QTZ_U32 data);
// One configuration read of backend device `link` through the PIO window:
// 1 with the dword in *data, 0 when the transaction or any register command
// it needs failed (its text is printed).
QTZ_U8 pio_CfgRd(QTZ_U8 link, QTZ_U32 regaddr, QTZ_U32 *data);
// The offset of a capability in the standard list (from pos, at most 16
// entries) or the extended list (at most 72 entries); 0 when it is not
// found or a read failed.
QTZ_U32 pci_find_cap(QTZ_U8 link, QTZ_U32 pos, QTZ_U32 cap);
QTZ_U32 pci_find_exp_cap(QTZ_U8 link, QTZ_U32 pos, QTZ_U32 cap);
// The link and error report of one backend device, on stream.
void kpv_backend_PCIe_checking(QTZ_U8 device_id);

// The GPIO (less 8) that drives the LED of PD 0 to 3; 255 for any other id.
int getLEDTargetID(int pd_id);
