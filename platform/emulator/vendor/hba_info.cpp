// The controller information image (class E0h, sub-operation 0Fh): the
// 512-byte hba_info from byte 0 of the reply, without a header, built from
// the controller's state: its settings in the raid page, its board switches
// in the adapter and GPIO pages, its ids and serial number.
#include <algorithm>
#include <cstring>

#include "array.h"
#include "qtz_hba_info.h"

namespace qtzemu {

namespace {

// Eight characters with no terminating NUL. The copy below takes sizeof h.signature bytes from
// here, so that field must not be wider than this array.
constexpr char kSignature[8] = {'Q', 'T', 'Z', 'H', 'B', 'A', 'I', 'F'};

}  // namespace

uint8_t vendorHbaInfo(Ctx &ctx, const VendorCall &, Reply &reply) {
    const Controller &c = ctx.ctrl;
    const BoardSwitches &switches = c.board.switches;
    const GpioSettings &gpioSettings = c.board.gpio;
    hba_info image;
    // Clears padding and the fields not set below; the checksum adds up those bytes too, so
    // leftovers would change it from call to call.
    std::memset(&image, 0, sizeof image);

    hba_info_header &h = image.header;
    std::memcpy(h.signature, kSignature, sizeof h.signature);
    h.version = 0x00010002;
    h.num_of_section = 5;
    h.section_hdr_size = sizeof h;
    h.section_table_offset = sizeof h;
    h.flash_addr = 0x000F0000;
    h.image_size = sizeof image;
    h.image_type = 'H';

    // vendorSetGpio accepts only bits 4 to 7 in the three bitmaps; the inverse flag comes from the
    // board switches, which vendorSetGpioInverse sets.
    gpio_settings &gpio = image.gpio.switch_setting;
    gpio.enable = gpioSettings.func_switch;
    gpio.active_high_low = gpioSettings.level;
    gpio.default_value = gpioSettings.value;
    gpio.set_default_from_hba_info = gpioSettings.set_default ? 1 : 0;
    gpio.inversed_gpio_8_9_10_11 = switches.gpio_inverse ? 1 : 0;

    // Four bytes a link. The bound tests the end of the entry, so links that do not fit whole are
    // dropped: with room for 16 bytes, i = 3 ends at 16 and is kept, i = 4 would end at 20.
    for (size_t i = 0; i < c.info.pcie.size() && (i + 1) * 4 <= sizeof image.pcie.pcie; ++i) {
        const PcieLink &l = c.info.pcie[i];
        const uint8_t link[4] = {l.type, l.id, l.speed, l.width};
        std::memcpy(image.pcie.pcie + 4 * i, link, sizeof link);
    }

    raid_settings &raid = image.raid.Raid_Setting;
    raid.Auto_Rebuild_On = c.config.auto_rebuild_on;
    raid.RAID_Feature = c.info.support_bga_feature;
    raid.Bga_Rate = c.config.bga_rate;
    raid.RAID_Mode = raidMode(c) ? 1 : 0;

    hba_info_adapter_page &a = image.adatper;
    a.debug_dump = c.spi_log.on ? 1 : 0;
    a.flash_tools_enable = switches.flash_tool ? 1 : 0;
    a.sriov_enable = switches.sriov ? 1 : 0;
    a.vpd_buf_switch = switches.vpd_target;
    a.vendor_id = c.pci.vid;
    a.device_id = c.pci.did;
    a.subvendor_id = c.pci.svid;
    a.subdevice_id = c.pci.sdid;
    // A short serial is followed by zeros, not spaces; a long one is cut and has no terminator.
    std::memcpy(a.id_ctrl_sn, c.identify.serial.data(), std::min(c.identify.serial.size(), sizeof a.id_ctrl_sn));
    a.max_fe_ns_num = c.info.max_ns;
    a.fw_log_level = switches.debug_level;
    a.fwdl.slot_select = c.firmware_slots.active_slot;

    // Runs after the pages are filled. The sum starts past the header, so chk_sum does not count
    // itself, and it is not cut to a byte: 1, 2 and 255 give 258.
    uint32_t sum = 0;
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&image);
    for (size_t i = sizeof h; i < sizeof image; ++i) sum += bytes[i];
    h.chk_sum = sum;

    reply.raw = true;
    std::memset(reply.block, 0, sizeof reply.block);
    std::memcpy(reply.block, &image, sizeof image);
    return kReplyOk;
}

}  // namespace qtzemu
