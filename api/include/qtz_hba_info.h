/* The controller's 512-byte configuration image `hba_info`, as the
 * controller information dump (class 0xE0, sub-operation 0x0F) returns it
 * from byte 0 of its reply: a header, then pages of GPIO, CPU, PCIe, RAID
 * and adapter settings. Packed little-endian. */
#ifndef QTZ_HBA_INFO_H
#define QTZ_HBA_INFO_H

#include <stddef.h>

#include "qtz_types.h"

#pragma pack(push, 1)

/* Ten dwords follow the 8-byte signature, so image_size ends at byte 48, and the remaining 16
   bytes close the header at 64, where the GPIO page starts. Both char arrays and dwords are read
   in place, so a new field has to take its bytes from existing ones rather than lengthen the
   struct. */
typedef struct hba_info_header {
    /* Fixed width: a signature that uses all 8 characters leaves no room for a NUL, so compare or
       print it with a bound of 8. */
    char signature[8];
    QTZ_U32 version;
    QTZ_U32 select_bit;
    QTZ_U32 auth;
    QTZ_U32 encrypt;
    QTZ_U32 num_of_section;
    QTZ_U32 section_hdr_size;
    QTZ_U32 section_table_offset;
    QTZ_U32 flash_addr;
    QTZ_U32 crc;
    QTZ_U32 image_size;
    char image_type;
    /* Fills out the dword begun by image_type: 48 + 1 + 3 = 52, where cap1 starts. Packing is on,
       so the compiler would not insert these bytes itself. */
    QTZ_U8 reserve[3];
    QTZ_U32 cap1;
    QTZ_U32 cap2;
    QTZ_U32 chk_sum;
} hba_info_header;

/* The three masks are parallel: bit n of each one describes the same GPIO n. For GPIO 5 the mask
   is 1 << 5 = 0x20 in all three words, and 32 bits limit the page to GPIOs 0 to 31. */
typedef struct gpio_settings {
    QTZ_U32 enable;          /* GPIO function switch, a bit per GPIO */
    QTZ_U32 active_high_low; /* default level, a bit per GPIO (1 high) */
    QTZ_U32 default_value;   /* default value, a bit per GPIO */
    QTZ_U8 set_default_from_hba_info;
    QTZ_U8 inversed_gpio_8_9_10_11;
    QTZ_U8 Reserved[50];
} gpio_settings;

/* Two views of the same 64 bytes, so a write through one shows in the other. With the
   little-endian layout, gpio[4] is the low byte of active_high_low, which covers GPIOs 0 to 7. */
typedef union hba_info_gpio_page {
    QTZ_U8 gpio[64];
    gpio_settings switch_setting;
} hba_info_gpio_page;

/* Raw bytes without named settings; the page still has to keep its 64 bytes, because every later
   page is found by the sizes before it. */
typedef struct hba_info_cpu_page {
    QTZ_U8 cpu[64];
} hba_info_cpu_page;

/* Twice the size of the GPIO and CPU pages: it runs from image byte 192 to 319, and the RAID page
   follows at 320. */
typedef struct hba_info_pcie_page {
    QTZ_U8 pcie[128];
} hba_info_pcie_page;

/* Names just the first 8 bytes of the 128-byte RAID page. Bga_Rate is a 16-bit value at page
   offset 2, so it occupies image bytes 322 and 323, low byte first. */
typedef struct raid_settings {
    QTZ_U8 Auto_Rebuild_On;
    QTZ_U8 RAID_Feature;
    QTZ_U16 Bga_Rate;
    QTZ_U8 RAID_Mode;
    QTZ_U8 Reserved[3];
} raid_settings;

/* The raw array sets the union's size. Raid_Setting overlays bytes 0 to 7, and bytes 8 to 127 can
   be reached through raid alone, so code that rewrites the settings should carry those bytes over
   unchanged. */
typedef union hba_info_raid_page {
    QTZ_U8 raid[128];
    raid_settings Raid_Setting;
} hba_info_raid_page;

/* The last four bytes of the whole image: slot_select is at 448 + 60 = 508 and rsv fills 509 to
   511. */
typedef struct hba_info_fwdl {
    QTZ_U8 slot_select;
    QTZ_U8 rsv[3];
} hba_info_fwdl;

/* Named settings fill bytes 0 to 41, the adapter array takes 42 to 59 and fwdl closes the page at
   60 to 63. A new setting can be carved from the front of the array: one more byte after
   dsp_enable means adapter[17], which keeps fwdl in place. */
typedef struct hba_info_adapter_page {
    QTZ_U8 debug_dump;         /* debug messages kept in SPI */
    QTZ_U8 flash_tools_enable; /* manufacture flash tool switch */
    QTZ_U8 sriov_enable;       /* SR-IOV switch */
    QTZ_U8 vpd_buf_switch;     /* VPD buffer: in SPI when not 0, in EEPROM when 0 */
    QTZ_U32 nguid_offset;
    /* The order here is vendor, device, subvendor, subdevice. NVME_Adapter_Info puts SVID before
       DID, so the two groups of eight bytes can't be copied or compared as one block. */
    QTZ_U16 vendor_id;
    QTZ_U16 device_id;
    QTZ_U16 subvendor_id;
    QTZ_U16 subdevice_id;
    /* As wide as SN in Identify Controller, 20 bytes, with no space for a NUL when full; bound
       reads by the array size. */
    QTZ_U8 id_ctrl_sn[20];
    QTZ_U8 fuse_id;
    QTZ_U8 max_vf_num;
    QTZ_U8 max_fe_ns_num;
    QTZ_U8 support_vir_ns;
    QTZ_U8 fw_log_level; /* 0 normal, other values error only */
    QTZ_U8 dsp_enable;
    QTZ_U8 adapter[18];
    hba_info_fwdl fwdl;
} hba_info_adapter_page;

/* The pages add up to 64 + 64 + 64 + 128 + 128 + 64 = 512 bytes with no gaps. A received buffer
   can be viewed through this type only if it holds all 512 bytes, and the multi-byte fields read
   correctly as they are on a little-endian host. */
typedef struct hba_info {
    hba_info_header header;
    hba_info_gpio_page gpio;
    hba_info_cpu_page cpu;
    hba_info_pcie_page pcie;
    hba_info_raid_page raid;
    hba_info_adapter_page adatper;
} hba_info, *p_hba_info;

#pragma pack(pop)

/* These checks turn a layout slip into a build error instead of wrong values at run time. When a
   field is moved on purpose, the offset here has to change with it, and so does the controller's
   side of the format. */
static_assert(sizeof(hba_info_header) == 64, "hba_info_header size");
static_assert(offsetof(hba_info_header, version) == 8, "header version offset");
static_assert(offsetof(hba_info_header, select_bit) == 12, "header select_bit offset");
static_assert(offsetof(hba_info_header, auth) == 16, "header auth offset");
static_assert(offsetof(hba_info_header, encrypt) == 20, "header encrypt offset");
static_assert(offsetof(hba_info_header, num_of_section) == 24, "header num_of_section offset");
static_assert(offsetof(hba_info_header, section_hdr_size) == 28, "header section_hdr_size offset");
static_assert(offsetof(hba_info_header, section_table_offset) == 32, "header section_table_offset offset");
static_assert(offsetof(hba_info_header, flash_addr) == 36, "header flash_addr offset");
static_assert(offsetof(hba_info_header, crc) == 40, "header crc offset");
static_assert(offsetof(hba_info_header, image_size) == 44, "header image_size offset");
static_assert(offsetof(hba_info_header, image_type) == 48, "header image_type offset");
static_assert(offsetof(hba_info_header, reserve) == 49, "header reserve offset");
static_assert(offsetof(hba_info_header, cap1) == 52, "header cap1 offset");
static_assert(offsetof(hba_info_header, cap2) == 56, "header cap2 offset");
static_assert(offsetof(hba_info_header, chk_sum) == 60, "header chk_sum offset");

static_assert(sizeof(gpio_settings) == 64, "gpio_settings size");
static_assert(offsetof(gpio_settings, active_high_low) == 4, "gpio active_high_low offset");
static_assert(offsetof(gpio_settings, default_value) == 8, "gpio default_value offset");
static_assert(offsetof(gpio_settings, set_default_from_hba_info) == 12, "gpio set_default offset");
static_assert(offsetof(gpio_settings, inversed_gpio_8_9_10_11) == 13, "gpio inversed offset");
/* The named fields end at 14, and 14 + 50 gives the 64 bytes that the union's raw view also has. */
static_assert(offsetof(gpio_settings, Reserved) == 14, "gpio Reserved offset");
static_assert(sizeof(hba_info_gpio_page) == 64, "hba_info_gpio_page size");
static_assert(sizeof(hba_info_cpu_page) == 64, "hba_info_cpu_page size");
static_assert(sizeof(hba_info_pcie_page) == 128, "hba_info_pcie_page size");

static_assert(sizeof(raid_settings) == 8, "raid_settings size");
static_assert(offsetof(raid_settings, RAID_Feature) == 1, "raid RAID_Feature offset");
static_assert(offsetof(raid_settings, Bga_Rate) == 2, "raid Bga_Rate offset");
static_assert(offsetof(raid_settings, RAID_Mode) == 4, "raid RAID_Mode offset");
static_assert(offsetof(raid_settings, Reserved) == 5, "raid Reserved offset");
static_assert(sizeof(hba_info_raid_page) == 128, "hba_info_raid_page size");

static_assert(sizeof(hba_info_fwdl) == 4, "hba_info_fwdl size");
/* The raw pages can't drift on their own, but this one is built from single fields, so its size
   and its offsets are both pinned. */
static_assert(sizeof(hba_info_adapter_page) == 64, "hba_info_adapter_page size");
static_assert(offsetof(hba_info_adapter_page, flash_tools_enable) == 1, "adapter flash_tools_enable offset");
static_assert(offsetof(hba_info_adapter_page, sriov_enable) == 2, "adapter sriov_enable offset");
static_assert(offsetof(hba_info_adapter_page, vpd_buf_switch) == 3, "adapter vpd_buf_switch offset");
static_assert(offsetof(hba_info_adapter_page, nguid_offset) == 4, "adapter nguid_offset offset");
static_assert(offsetof(hba_info_adapter_page, vendor_id) == 8, "adapter vendor_id offset");
static_assert(offsetof(hba_info_adapter_page, device_id) == 10, "adapter device_id offset");
static_assert(offsetof(hba_info_adapter_page, subvendor_id) == 12, "adapter subvendor_id offset");
static_assert(offsetof(hba_info_adapter_page, subdevice_id) == 14, "adapter subdevice_id offset");
static_assert(offsetof(hba_info_adapter_page, id_ctrl_sn) == 16, "adapter id_ctrl_sn offset");
static_assert(offsetof(hba_info_adapter_page, fuse_id) == 36, "adapter fuse_id offset");
static_assert(offsetof(hba_info_adapter_page, max_vf_num) == 37, "adapter max_vf_num offset");
static_assert(offsetof(hba_info_adapter_page, max_fe_ns_num) == 38, "adapter max_fe_ns_num offset");
static_assert(offsetof(hba_info_adapter_page, support_vir_ns) == 39, "adapter support_vir_ns offset");
static_assert(offsetof(hba_info_adapter_page, fw_log_level) == 40, "adapter fw_log_level offset");
static_assert(offsetof(hba_info_adapter_page, dsp_enable) == 41, "adapter dsp_enable offset");
static_assert(offsetof(hba_info_adapter_page, adapter) == 42, "adapter adapter offset");
static_assert(offsetof(hba_info_adapter_page, fwdl) == 60, "adapter fwdl offset");

/* Each page offset is the sum of the sizes before it, for example raid at 192 + 128 = 320. Growing
   one page therefore fails the checks of all pages behind it as well as the total. */
static_assert(sizeof(hba_info) == 512, "hba_info size");
static_assert(offsetof(hba_info, gpio) == 64, "hba_info gpio offset");
static_assert(offsetof(hba_info, cpu) == 128, "hba_info cpu offset");
static_assert(offsetof(hba_info, pcie) == 192, "hba_info pcie offset");
static_assert(offsetof(hba_info, raid) == 320, "hba_info raid offset");
static_assert(offsetof(hba_info, adatper) == 448, "hba_info adapter page offset");

#endif
