// The emulated host: its controllers in driver order, their disks, virtual
// disks, namespaces and background activities, the injected faults and the
// boot device the host tools report. Every road to a controller (standard
// admin commands, vendor commands, the pair exchange) reads and changes this
// one model. A command's state is a record here and one line in its
// `fields` function; defaults stand in for what a host file leaves out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qtz_build_settings.h"
#include "schema.h"

namespace qtzemu {

struct Pci {
    // The maker's ids unless a host names others.
    uint16_t vid = QTZ_MAKER_PCI_VID;
    uint16_t did = QTZ_CHIP_PCI_DID;
    uint16_t svid = QTZ_MAKER_PCI_VID;
    uint16_t sdid = 0;
    uint8_t revision = 0x11;
    uint8_t bus = 0;
    uint8_t device = 0;
    uint8_t function = 0;
};

struct IdentifyFields {
    std::string serial;
    std::string model;
    std::string firmware;
    uint16_t cntlid = 0;
    std::string subnqn;
    std::optional<uint8_t> subnqn_byte828;  // written over the NQN's byte 60 when given
    uint32_t ieee = 0;                      // 24-bit OUI
    uint32_t version = 0x00010300;          // NVMe version the controller reports
    uint8_t mdts = 5;
    std::optional<uint16_t> primary_cntlid;  // Identify CNS 14h; the controller's own id when absent
};

struct PcieLink {
    uint8_t type = 255;
    uint8_t id = 0;
    uint8_t speed = 0;
    uint8_t width = 0;
};

struct AdapterInfoFields {
    std::string uefi_version = "0.0.0.0";      // "major.minor.oem.build"
    std::string firmware_version = "0.0.0.0";
    uint8_t port_count = 0;
    uint8_t max_pd_per_vd = 0;
    uint8_t max_vd = 0;
    uint8_t max_pd = 0;
    uint8_t max_ns_per_vd = 0;
    uint8_t max_ns = 0;
    uint32_t max_flash_size = 0;
    uint16_t max_buffer_size = 0;
    uint16_t support_raid_mode = 0;
    uint8_t cache = 0;
    uint8_t support_bga_feature = 0;
    uint8_t stripe_size_supported = 0;
    uint8_t skuid = 0;
    uint32_t features = 0;
    uint32_t oem_features = 0;
    std::string link;
    std::vector<PcieLink> pcie;
    std::string build_date;
};

// The controller's RAID settings (NVME_Adapter_Config).
struct AdapterConfig {
    uint8_t auto_rebuild_on = 1;  // 1 on, other values off
    uint8_t bga_rate = 2;         // 0 high, 2 medium, 0x20 low
};

// A SMART / Health Information log as a drive reports it. The temperature
// is in kelvin; 0 takes the record's own (a PD's temperature) or a default.
struct Smart {
    uint8_t critical_warning = 0;
    uint16_t temperature = 0;
    uint8_t avail_spare = 100;
    uint8_t spare_thresh = 10;
    uint8_t percent_used = 2;
    uint64_t data_units_read = 18254732;
    uint64_t data_units_written = 9127366;
    uint64_t host_reads = 402915873;
    uint64_t host_writes = 219774310;
    uint64_t ctrl_busy_time = 1893;
    uint64_t power_cycles = 57;
    uint64_t power_on_hours = 8761;
    uint64_t unsafe_shutdowns = 4;
    uint64_t media_errors = 0;
    uint64_t num_err_log_entries = 0;
    uint32_t warning_temp_time = 0;
    uint32_t critical_comp_time = 0;
};

// One firmware slot: the revision text (Identify FR, 8 characters) and the
// version the controller information reports ("major.minor.oem.build").
struct FirmwareSlot {
    std::string revision;
    std::string version;
};

// The firmware slots of a controller or SSD. A slot without a revision holds
// no image, but the active slot then holds the running firmware.
struct Firmware {
    uint8_t active_slot = 1;
    uint8_t next_slot = 0;            // 0: no activation pending
    std::vector<FirmwareSlot> slots;  // slot 1 first
};

// The PCIe Advanced Error Reporting registers of a backend SSD, as its PD
// reports them: a healthy link, with the severities a port starts with.
struct AerRegisters {
    uint32_t capability = 0x14820001;  // capability 1, version 2, next at 148h
    uint32_t uncorrectable_status = 0;
    uint32_t uncorrectable_mask = 0;
    uint32_t uncorrectable_severity = 0x00462030;
    uint32_t correctable_status = 0;
    uint32_t correctable_mask = 0x00002000;  // advisory non-fatal errors masked
    uint32_t control = 0x000000A0;           // ECRC generation and check capable
    std::optional<HexBytes> header_log;      // 16 bytes; zero when absent
    std::optional<HexBytes> tlp_prefix_log;  // 16 bytes
};

struct Pd {
    uint16_t id = 0;
    uint8_t status = 0;
    std::string model;
    std::string serial;
    uint32_t sector_size = 512;
    std::string firmware;
    uint64_t lba = 0;
    uint16_t ssd_adapter_id = 0;
    uint16_t ssd_nsid = 1;
    uint16_t temperature = 0;
    Smart smart;        // of the SSD, read through the backend pass-through
    Firmware firmware_slots;  // of the SSD; it runs `firmware` above
    AerRegisters aer;
    bool offline = false;     // taken offline before it is pulled out (E1h/0Bh)
    uint32_t resets = 0;      // device resets and PCIe reset cycles it went through (E1h/08h)
    bool perst_asserted = false;  // its PCIe reset line (PERST#) held by "on", released by "off"
};

struct Vd {
    uint16_t id = 0;
    uint8_t status = 0;
    uint8_t importable = 0;
    uint8_t raid_mode = 0;
    std::vector<uint16_t> members;
    uint64_t lba = 0;
    uint8_t parity = 0;
    uint16_t stripe_blocks = 256;
    uint32_t sector_size = 512;
    std::string name;
    uint8_t bga_index = 0;
};

struct Namespace {
    uint8_t nsid = 0;
    uint8_t device_type = 1;  // parent kind: 0 PD, 1 VD
    uint16_t parent = 0;      // id of the parent VD or PD
    uint8_t status = 0x05;    // valid and attached
    uint8_t lba_data_size = 9;
    uint32_t sector_size = 512;
    uint64_t lba = 0;
    std::string eui64;        // 16 hexadecimal digits; made up from the adapter when empty
    uint8_t nmic = 0;         // 0: private to this controller
    std::vector<uint16_t> controllers;  // other controllers it is attached to (status bit 2: this one)
    Smart smart;
};

struct Bga {
    uint8_t type = 0;
    uint8_t id = 0;
    uint8_t percentage = 0;
    uint8_t status = 0;
    // An activity a command started runs for duration_ms from started_ms
    // (milliseconds of the wall clock); one the host file gives stays as given.
    uint64_t started_ms = 0;
    uint32_t duration_ms = 0;
    uint16_t target = 0xFFFF;  // the PD a rebuild writes
};

// How long the activities a command starts run, in milliseconds.
struct BgaDurations {
    uint32_t quick_init = 2000;
    uint32_t init = 60000;
    uint32_t rebuild = 120000;
    uint32_t media_patrol = 180000;
};

// One injected fault: the match (every given field must equal) and one answer.
struct FaultRule {
    std::string on = "command";  // "command" or "open" (a refused per-adapter open)
    std::optional<uint8_t> opc;
    std::optional<uint32_t> nsid;
    std::optional<uint32_t> cdw10, cdw11, cdw12, cdw13, cdw14, cdw15;
    std::optional<uint16_t> cls;  // request class of a vendor command or pair request
    std::optional<uint16_t> sub;  // its sub-operation
    // Answers; exactly one is given for a command rule.
    std::optional<uint8_t> sct;
    std::optional<uint8_t> sc;
    bool dnr = false;
    std::optional<uint8_t> reply_status;
    bool bad_sign = false;
    std::optional<uint32_t> driver_status;
    std::optional<uint32_t> invoke_fail;
    bool no_data = false;
    // Matching commands let through before the rule bites, and times it bites.
    std::optional<uint32_t> skip;
    std::optional<uint32_t> count;
};

// QoS limits of one host (0 and 1 the physical functions, 2 to 33 the
// virtual ones); 0 is no limit. A host the file leaves out has none.
struct QosLimits {
    uint8_t host = 0;
    uint16_t iops_read = 0;  // thousands of I/O per second
    uint16_t iops_write = 0;
    uint16_t bandwidth_read = 0;  // MiB/s
    uint16_t bandwidth_write = 0;
};

// The admin opcodes the physical and the virtual functions are allowed.
struct CommandSupport {
    std::vector<uint16_t> pf;
    std::vector<uint16_t> vf;
};

// I/O monitor counters and idle windows of one namespace slot (0 to 31).
struct IoMonitorSlot {
    uint8_t slot = 0;
    uint64_t read_io_count = 0;
    uint64_t read_sector_count = 0;
    uint64_t write_io_count = 0;
    uint64_t write_sector_count = 0;
    uint16_t fail_count_read = 0;
    uint16_t fail_count_write = 0;
    uint64_t success_count_read = 0;
    uint64_t success_count_write = 0;
    uint64_t io_tick_read = 0;  // microseconds
    uint64_t io_tick_write = 0;
    uint16_t inflight = 0;
    uint64_t time_in_queue = 0;
    std::vector<uint32_t> idle_us;  // idle microseconds of windows 1 to 10; absent: idle
};

// The window being measured follows `cursor`; `tag` is the controller's own.
struct IoMonitor {
    uint8_t cursor = 0;
    uint8_t tag = 0;
    std::vector<IoMonitorSlot> slots;
};

// A child controller of the MFND feature set: its properties entry, its
// state (0 running, 1 paused, 2 shut down) and the secure erases it had.
struct MfndChild {
    uint16_t ccid = 0;
    std::string sn;
    uint16_t flags = 0;
    uint16_t io_queue_pairs = 0;
    uint16_t msix_messages = 0;
    uint16_t namespaces = 0;
    uint32_t storage_units = 0;
    uint8_t qos_policy = 0;
    uint32_t reserved_read_mb = 0;
    uint32_t reserved_write_mb = 0;
    uint32_t limit_read_mb = 0;
    uint32_t limit_write_mb = 0;
    uint32_t reserved_read_iops = 0;
    uint32_t reserved_write_iops = 0;
    uint32_t limit_read_iops = 0;
    uint32_t limit_write_iops = 0;
    uint8_t state = 0;
    uint32_t secure_erases = 0;
};

// One entry of the child controller event log.
struct MfndEvent {
    uint8_t child = 0;
    uint8_t log_page = 0;
    uint32_t flags = 0;  // bit 0 log page identifier valid, bit 1 controller fatal status
};

// The MFND feature set of a controller: its capabilities (the available
// counts are what the children leave), the children, the events, the
// operation privilege and mode, and the child namespace properties.
struct Mfnd {
    uint8_t major_ver = 1;
    uint8_t sub_ver = 0;
    uint16_t max_children = 16;  // physical functions
    uint16_t max_queue_pairs = 128;
    uint16_t max_msix_messages = 128;
    uint16_t max_namespaces = 32;
    uint32_t total_storage = 7680;  // in provision units
    uint32_t storage_granularity = 1;
    uint32_t read_bandwidth = 6800;  // MB/s
    uint32_t write_bandwidth = 4000;
    uint32_t read_iops = 1500000;
    uint32_t write_iops = 600000;
    uint32_t features = 0;
    uint8_t max_child_namespaces = 8;
    std::vector<MfndChild> children;
    std::vector<MfndEvent> events;  // oldest first, at most 255
    uint8_t privilege = 0;  // 0 user, 1 admin
    uint8_t mode = 0;       // 0 single, 1 multiple
    uint16_t ms = 0;
    uint8_t lbads = 9;
    uint8_t dps = 0;
    uint8_t nmic = 0;
};

// The settings the controller switch commands keep; the controller
// information image (E0h/0Fh) shows them.
struct BoardSwitches {
    bool flash_tool = false;   // manufacture flash tool (E0h/0Dh)
    bool sriov = false;        // SR-IOV (E0h/0Eh)
    uint8_t vpd_target = 0;    // VPD buffer target: 0 EEPROM, 1 SPI (E0h/10h)
    uint8_t debug_level = 0;   // firmware messages: 0 normal, 1 error only (E0h/12h)
    bool protection = false;   // protection area (E0h/15h)
    bool gpio_inverse = false; // GPIO 8 to 11 inverted (E0h/19h; read back by 1Ah)
    uint8_t port_mode = 0;     // 0 single port, 1 dual port (E0h/21h)
};

// The use of GPIO 4 to 7 (E0h/11h): bit n stands for GPIO n.
struct GpioSettings {
    bool set_default = false;    // the controller takes these instead of its firmware default
    uint8_t func_switch = 0x30;  // GPIO function (bit set) or the pin's other function
    uint8_t level = 0x30;        // default voltage level, 1 high
    uint8_t value = 0x30;        // default value
};

// A register of one of the controller's PCIe cores (E0h/09h, 0Ah). A
// register no entry names reads 0.
struct CoreRegister {
    uint8_t core = 0;
    uint32_t address = 0;
    uint32_t value = 0;
};

// One dword of a backend device's configuration space, in place of the one
// built from the device's fields.
struct ConfigDword {
    uint16_t offset = 0;  // a multiple of 4, below 4096
    uint32_t value = 0;
};

// A backend device behind PCIe core id + 2, reached through the core's PIO
// window. Its configuration space holds a PCI Express capability at 0x40
// (Link Status from link_speed and link_width) and an AER extended
// capability at 0x100 (its two status registers), unless `config` replaces
// those dwords.
struct BackendDevice {
    uint8_t id = 0;
    uint8_t link_speed = 3;  // Current Link Speed: 3 8.0 GT/s
    uint8_t link_width = 4;  // Negotiated Link Width
    uint32_t uncorrectable = 0;  // AER Uncorrectable Error Status
    uint32_t correctable = 0;    // AER Correctable Error Status
    std::vector<ConfigDword> config;
    // How its PIO transactions end: "" (success), "ur", "crs", "ca",
    // "timeout", or "never" (the interrupt status never reads 1).
    std::string pio_fault;
    uint8_t pio_polls = 2;  // the interrupt status reads 1 at this poll
};

// The board functions: switches, GPIO, power pins, LEDs, core registers and
// the backend devices behind the cores.
struct Board {
    BoardSwitches switches;
    GpioSettings gpio;
    std::vector<bool> power_pins = {true, true};  // on; pin 0 drives GPIO4, pin 1 GPIO5 (E1h/08h)
    std::vector<uint8_t> ep_leds = {0, 0, 0, 0};  // end point LEDs: 0 off, 1 on, 2 slow, 3 quick blink (E0h/07h)
    std::vector<uint8_t> rc_leds = {0, 0, 0, 0};  // root complex LEDs, likewise (E1h/07h)
    std::vector<CoreRegister> registers;          // of cores 0 and 1 and the backend devices' cores
    std::vector<BackendDevice> backend;

    const BackendDevice *findBackend(uint8_t id) const;
};

// One page of a controller text log as the controller sends it: its text
// and, when it is not the text's length, the length word it carries.
struct LogPage {
    std::string text;
    std::optional<uint32_t> length;
};

constexpr size_t kLogPageText = 4080;

// A controller text log (the SPI debug message store, the VDM log): its
// switch and its pages, read one after the other.
struct DebugLog {
    bool on = true;
    std::vector<LogPage> pages;
    bool endless = false;         // the last page comes again and again, never one of length 0
    uint32_t buffer_size = 4096;  // the console buffer the dump status asks the host for
};

// One record of the controller's event log.
struct Event {
    uint16_t cls = 0;       // 1 controller, 2 PD, 3 VD, 4 namespace, 5 OEM
    uint16_t code = 0;
    uint32_t time = 0;      // seconds: calendar time, or since start-up when small
    uint32_t seq = 0;
    uint16_t device = 0;
    uint8_t severity = 0;   // 0 notify, 1 warning, 2 critical
    std::vector<uint32_t> params;
};

// A window of the event text given as it is, in place of the one the
// records make (for texts no record makes).
struct EventWindow {
    uint8_t window = 0;  // 0 to 15
    std::string text;
};

constexpr size_t kEventTextWindows = 16;
constexpr size_t kEventWindowText = 4056;

constexpr size_t kSpiAreaSize = 4096;
constexpr uint8_t kErasedFlash = 0xFF;
constexpr size_t kOemAreaSize = 4096;
constexpr size_t kVpdSize = 256;  // the VPD EEPROM behind the management endpoint
constexpr uint8_t kErasedVpd = 0xFF;

// A binary area of `size` bytes as the controller holds it: the host file's
// bytes (a shorter area is padded with `fill`), or all `fill` when it gives none.
std::vector<uint8_t> areaOf(const std::optional<HexBytes> &area, size_t size, uint8_t fill);

struct Controller {
    std::string name;
    std::string signature;
    Pci pci;
    IdentifyFields identify;
    AdapterInfoFields info;
    std::vector<Pd> pds;
    std::vector<Vd> vds;
    std::vector<Namespace> namespaces;
    std::vector<Bga> bgas;
    BgaDurations bga_duration_ms;
    bool refuse_open = false;
    std::vector<FaultRule> faults;
    Smart smart;
    Firmware firmware_slots;  // it runs identify.firmware
    Board board;
    std::optional<HexBytes> spi_area;  // the SPI flash data area; erased flash when absent
    std::vector<QosLimits> qos;
    CommandSupport command_support;
    std::optional<HexBytes> oem_area;  // the 4096-byte OEM data area; zero when absent
    std::vector<uint8_t> io_queues;    // the I/O queue count of each host, host 0 first
    IoMonitor io_monitor;
    Mfnd mfnd;
    std::optional<HexBytes> vpd;       // the VPD that NVMe-MI VPD Read and Write reach; erased when absent
    // The event log: its slots in the order the controller keeps them, a ring
    // that may have wrapped (the newest event then stands before the oldest).
    std::vector<Event> events;
    uint16_t event_slots = 252;  // a full ring overwrites its oldest event
    std::vector<EventWindow> event_windows;
    // Event slots in a page of the record read: 63 fill a page's 4096 bytes
    // from byte 4; a larger count stands for a controller that reports more
    // than a page holds.
    uint8_t event_slots_per_page = 63;
    AdapterConfig config;
    DebugLog spi_log;
    DebugLog vdm_log;

    const Pd *findPd(uint16_t id) const;
    const Vd *findVd(uint16_t id) const;
    const Namespace *findNamespace(uint32_t nsid) const;
    // The PD whose SSD sits on backend RC/Slot `rcSlot`; none when the slot
    // holds no SSD.
    const Pd *ssdOn(uint32_t rcSlot) const;
    Pd *ssdOn(uint32_t rcSlot) {
        return const_cast<Pd *>(static_cast<const Controller *>(this)->ssdOn(rcSlot));
    }
};

struct Boot {
    std::string adapter;  // controller holding the boot disk
    uint8_t nsid = 1;
    std::string uuid;     // boot bank identifier that esxcfg-info -b prints
    std::string disk;     // disk name, when it is not one of the controllers' namespaces
};

// A host tool answer set by the host file instead of the emulated one.
struct ToolOverride {
    std::string tool;                // "esxcfg-info", "esxcfg-scsidevs" or "esxcli"
    std::optional<std::string> adapter;  // esxcli only: the -A value it answers
    std::string output;
    int32_t exit_status = 0;
    int32_t signal = 0;  // when not 0: after its output the tool is killed by this signal
};

struct Host {
    std::vector<Controller> adapters;
    std::optional<Boot> boot;
    std::string adapter_list_fault;  // "", "init", "invoke" or "empty"
    std::vector<ToolOverride> tool_output;

    Controller *find(const std::string &name);
    const Controller *find(const std::string &name) const;
};

template <class V> void fields(V &v, Pci &p) {
    v("vid", p.vid);
    v("did", p.did);
    v("svid", p.svid);
    v("sdid", p.sdid);
    v("revision", p.revision);
    v("bus", p.bus);
    v("device", p.device);
    v("function", p.function);
}

template <class V> void fields(V &v, IdentifyFields &f) {
    v("serial", f.serial, MaxLen{20});
    v("model", f.model, MaxLen{40});
    v("firmware", f.firmware, MaxLen{8});
    v("cntlid", f.cntlid);
    v("subnqn", f.subnqn, MaxLen{256});
    v("subnqn_byte828", f.subnqn_byte828);
    v("ieee", f.ieee);
    v("version", f.version);
    v("mdts", f.mdts);
    v("primary_cntlid", f.primary_cntlid);
}

template <class V> void fields(V &v, PcieLink &l) {
    v("type", l.type);
    v("id", l.id);
    v("speed", l.speed);
    v("width", l.width);
}

template <class V> void fields(V &v, AdapterInfoFields &f) {
    v("uefi_version", f.uefi_version);
    v("firmware_version", f.firmware_version);
    v("port_count", f.port_count);
    v("max_pd_per_vd", f.max_pd_per_vd);
    v("max_vd", f.max_vd);
    v("max_pd", f.max_pd);
    v("max_ns_per_vd", f.max_ns_per_vd);
    v("max_ns", f.max_ns);
    v("max_flash_size", f.max_flash_size);
    v("max_buffer_size", f.max_buffer_size);
    v("support_raid_mode", f.support_raid_mode);
    v("cache", f.cache);
    v("support_bga_feature", f.support_bga_feature);
    v("stripe_size_supported", f.stripe_size_supported);
    v("skuid", f.skuid);
    v("features", f.features);
    v("oem_features", f.oem_features);
    v("link", f.link, MaxLen{20});
    v("pcie", f.pcie);
    v("build_date", f.build_date, MaxLen{12});
}

template <class V> void fields(V &v, AdapterConfig &c) {
    v("auto_rebuild_on", c.auto_rebuild_on);
    v("bga_rate", c.bga_rate);
}

template <class V> void fields(V &v, Smart &s) {
    v("critical_warning", s.critical_warning);
    v("temperature", s.temperature);
    v("avail_spare", s.avail_spare);
    v("spare_thresh", s.spare_thresh);
    v("percent_used", s.percent_used);
    v("data_units_read", s.data_units_read);
    v("data_units_written", s.data_units_written);
    v("host_reads", s.host_reads);
    v("host_writes", s.host_writes);
    v("ctrl_busy_time", s.ctrl_busy_time);
    v("power_cycles", s.power_cycles);
    v("power_on_hours", s.power_on_hours);
    v("unsafe_shutdowns", s.unsafe_shutdowns);
    v("media_errors", s.media_errors);
    v("num_err_log_entries", s.num_err_log_entries);
    v("warning_temp_time", s.warning_temp_time);
    v("critical_comp_time", s.critical_comp_time);
}

template <class V> void fields(V &v, FirmwareSlot &f) {
    v("revision", f.revision, MaxLen{8});
    v("version", f.version);
}

template <class V> void fields(V &v, Firmware &f) {
    v("active_slot", f.active_slot);
    v("next_slot", f.next_slot);
    v("slots", f.slots);
}

template <class V> void fields(V &v, AerRegisters &a) {
    v("capability", a.capability);
    v("uncorrectable_status", a.uncorrectable_status);
    v("uncorrectable_mask", a.uncorrectable_mask);
    v("uncorrectable_severity", a.uncorrectable_severity);
    v("correctable_status", a.correctable_status);
    v("correctable_mask", a.correctable_mask);
    v("control", a.control);
    v("header_log", a.header_log, MaxLen{16});
    v("tlp_prefix_log", a.tlp_prefix_log, MaxLen{16});
}

template <class V> void fields(V &v, Pd &p) {
    v("id", p.id);
    v("status", p.status);
    v("model", p.model, MaxLen{40});
    v("serial", p.serial, MaxLen{20});
    v("sector_size", p.sector_size);
    v("firmware", p.firmware, MaxLen{8});
    v("lba", p.lba);
    v("ssd_adapter_id", p.ssd_adapter_id);
    v("ssd_nsid", p.ssd_nsid);
    v("temperature", p.temperature);
    v("smart", p.smart);
    v("firmware_slots", p.firmware_slots);
    v("aer", p.aer);
    v("offline", p.offline);
    v("resets", p.resets);
    v("perst_asserted", p.perst_asserted);
}

template <class V> void fields(V &v, Vd &d) {
    v("id", d.id);
    v("status", d.status);
    v("importable", d.importable);
    v("raid_mode", d.raid_mode);
    v("members", d.members);
    v("lba", d.lba);
    v("parity", d.parity);
    v("stripe_blocks", d.stripe_blocks);
    v("sector_size", d.sector_size);
    v("name", d.name, MaxLen{16});
    v("bga_index", d.bga_index);
}

template <class V> void fields(V &v, Namespace &n) {
    v("nsid", n.nsid);
    v("device_type", n.device_type);
    v("parent", n.parent);
    v("status", n.status);
    v("lba_data_size", n.lba_data_size);
    v("sector_size", n.sector_size);
    v("lba", n.lba);
    v("eui64", n.eui64, MaxLen{16});
    v("nmic", n.nmic);
    v("controllers", n.controllers);
    v("smart", n.smart);
}

template <class V> void fields(V &v, Bga &b) {
    v("type", b.type);
    v("id", b.id);
    v("percentage", b.percentage);
    v("status", b.status);
    v("started_ms", b.started_ms);
    v("duration_ms", b.duration_ms);
    v("target", b.target);
}

template <class V> void fields(V &v, BgaDurations &d) {
    v("quick_init", d.quick_init);
    v("init", d.init);
    v("rebuild", d.rebuild);
    v("media_patrol", d.media_patrol);
}

template <class V> void fields(V &v, FaultRule &r) {
    v("on", r.on);
    v("opc", r.opc);
    v("nsid", r.nsid);
    v("cdw10", r.cdw10);
    v("cdw11", r.cdw11);
    v("cdw12", r.cdw12);
    v("cdw13", r.cdw13);
    v("cdw14", r.cdw14);
    v("cdw15", r.cdw15);
    v("class", r.cls);
    v("sub", r.sub);
    v("sct", r.sct);
    v("sc", r.sc);
    v("dnr", r.dnr);
    v("reply_status", r.reply_status);
    v("bad_sign", r.bad_sign);
    v("driver_status", r.driver_status);
    v("invoke_fail", r.invoke_fail);
    v("no_data", r.no_data);
    v("skip", r.skip);
    v("count", r.count);
}

template <class V> void fields(V &v, QosLimits &q) {
    v("host", q.host);
    v("iops_read", q.iops_read);
    v("iops_write", q.iops_write);
    v("bandwidth_read", q.bandwidth_read);
    v("bandwidth_write", q.bandwidth_write);
}

template <class V> void fields(V &v, CommandSupport &s) {
    v("pf", s.pf);
    v("vf", s.vf);
}

template <class V> void fields(V &v, IoMonitorSlot &s) {
    v("slot", s.slot);
    v("read_io_count", s.read_io_count);
    v("read_sector_count", s.read_sector_count);
    v("write_io_count", s.write_io_count);
    v("write_sector_count", s.write_sector_count);
    v("fail_count_read", s.fail_count_read);
    v("fail_count_write", s.fail_count_write);
    v("success_count_read", s.success_count_read);
    v("success_count_write", s.success_count_write);
    v("io_tick_read", s.io_tick_read);
    v("io_tick_write", s.io_tick_write);
    v("inflight", s.inflight);
    v("time_in_queue", s.time_in_queue);
    v("idle_us", s.idle_us);
}

template <class V> void fields(V &v, IoMonitor &m) {
    v("cursor", m.cursor);
    v("tag", m.tag);
    v("slots", m.slots);
}

template <class V> void fields(V &v, MfndChild &m) {
    v("ccid", m.ccid);
    v("sn", m.sn, MaxLen{36});
    v("flags", m.flags);
    v("io_queue_pairs", m.io_queue_pairs);
    v("msix_messages", m.msix_messages);
    v("namespaces", m.namespaces);
    v("storage_units", m.storage_units);
    v("qos_policy", m.qos_policy);
    v("reserved_read_mb", m.reserved_read_mb);
    v("reserved_write_mb", m.reserved_write_mb);
    v("limit_read_mb", m.limit_read_mb);
    v("limit_write_mb", m.limit_write_mb);
    v("reserved_read_iops", m.reserved_read_iops);
    v("reserved_write_iops", m.reserved_write_iops);
    v("limit_read_iops", m.limit_read_iops);
    v("limit_write_iops", m.limit_write_iops);
    v("state", m.state);
    v("secure_erases", m.secure_erases);
}

template <class V> void fields(V &v, MfndEvent &e) {
    v("child", e.child);
    v("log_page", e.log_page);
    v("flags", e.flags);
}

template <class V> void fields(V &v, Mfnd &m) {
    v("major_ver", m.major_ver);
    v("sub_ver", m.sub_ver);
    v("max_children", m.max_children);
    v("max_queue_pairs", m.max_queue_pairs);
    v("max_msix_messages", m.max_msix_messages);
    v("max_namespaces", m.max_namespaces);
    v("total_storage", m.total_storage);
    v("storage_granularity", m.storage_granularity);
    v("read_bandwidth", m.read_bandwidth);
    v("write_bandwidth", m.write_bandwidth);
    v("read_iops", m.read_iops);
    v("write_iops", m.write_iops);
    v("features", m.features);
    v("max_child_namespaces", m.max_child_namespaces);
    v("children", m.children);
    v("events", m.events);
    v("privilege", m.privilege);
    v("mode", m.mode);
    v("ms", m.ms);
    v("lbads", m.lbads);
    v("dps", m.dps);
    v("nmic", m.nmic);
}

template <class V> void fields(V &v, BoardSwitches &s) {
    v("flash_tool", s.flash_tool);
    v("sriov", s.sriov);
    v("vpd_target", s.vpd_target);
    v("debug_level", s.debug_level);
    v("protection", s.protection);
    v("gpio_inverse", s.gpio_inverse);
    v("port_mode", s.port_mode);
}

template <class V> void fields(V &v, GpioSettings &g) {
    v("set_default", g.set_default);
    v("func_switch", g.func_switch);
    v("level", g.level);
    v("value", g.value);
}

template <class V> void fields(V &v, CoreRegister &r) {
    v("core", r.core);
    v("address", r.address);
    v("value", r.value);
}

template <class V> void fields(V &v, ConfigDword &d) {
    v("offset", d.offset);
    v("value", d.value);
}

template <class V> void fields(V &v, BackendDevice &d) {
    v("id", d.id);
    v("link_speed", d.link_speed);
    v("link_width", d.link_width);
    v("uncorrectable", d.uncorrectable);
    v("correctable", d.correctable);
    v("config", d.config);
    v("pio_fault", d.pio_fault);
    v("pio_polls", d.pio_polls);
}

template <class V> void fields(V &v, Board &b) {
    v("switches", b.switches);
    v("gpio", b.gpio);
    v("power_pins", b.power_pins);
    v("ep_leds", b.ep_leds);
    v("rc_leds", b.rc_leds);
    v("registers", b.registers);
    v("backend", b.backend);
}

template <class V> void fields(V &v, LogPage &p) {
    v("text", p.text, MaxLen{kLogPageText});
    v("length", p.length);
}

template <class V> void fields(V &v, DebugLog &l) {
    v("on", l.on);
    v("pages", l.pages);
    v("endless", l.endless);
    v("buffer_size", l.buffer_size);
}

template <class V> void fields(V &v, Event &e) {
    v("class", e.cls);
    v("code", e.code);
    v("time", e.time);
    v("seq", e.seq);
    v("device", e.device);
    v("severity", e.severity);
    v("params", e.params);
}

template <class V> void fields(V &v, EventWindow &w) {
    v("window", w.window);
    v("text", w.text, MaxLen{kEventWindowText});
}

template <class V> void fields(V &v, Controller &c) {
    v("name", c.name, MaxLen{31});
    v("signature", c.signature, MaxLen{31});
    v("pci", c.pci);
    v("identify", c.identify);
    v("info", c.info);
    v("pds", c.pds);
    v("vds", c.vds);
    v("namespaces", c.namespaces);
    v("bgas", c.bgas);
    v("bga_duration_ms", c.bga_duration_ms);
    v("refuse_open", c.refuse_open);
    v("faults", c.faults);
    v("smart", c.smart);
    v("firmware_slots", c.firmware_slots);
    v("board", c.board);
    v("spi_area", c.spi_area, MaxLen{kSpiAreaSize});
    v("qos", c.qos);
    v("command_support", c.command_support);
    v("oem_area", c.oem_area, MaxLen{kOemAreaSize});
    v("io_queues", c.io_queues);
    v("io_monitor", c.io_monitor);
    v("mfnd", c.mfnd);
    v("vpd", c.vpd, MaxLen{kVpdSize});
    v("events", c.events);
    v("event_slots", c.event_slots);
    v("event_windows", c.event_windows);
    v("event_slots_per_page", c.event_slots_per_page);
    v("config", c.config);
    v("spi_log", c.spi_log);
    v("vdm_log", c.vdm_log);
}

template <class V> void fields(V &v, Boot &b) {
    v("adapter", b.adapter);
    v("nsid", b.nsid);
    v("uuid", b.uuid, MaxLen{255});
    v("disk", b.disk, MaxLen{200});
}

template <class V> void fields(V &v, ToolOverride &t) {
    v("tool", t.tool);
    v("adapter", t.adapter);
    v("output", t.output);
    v("exit_status", t.exit_status);
    v("signal", t.signal);
}

template <class V> void fields(V &v, Host &h) {
    v("adapters", h.adapters);
    v("boot", h.boot);
    v("adapter_list_fault", h.adapter_list_fault);
    v("tool_output", h.tool_output);
}

// Text of a host file to the model (checked, defaults filled) and back.
// Throws HostFileError naming the place of a fault.
Host parseHost(const std::string &text);
std::string printHost(const Host &host);

// The checks the reader makes of one controller that need no other, and of
// the host tool answers; for readers of a part of the file. Throw HostFileError.
void validateController(const Controller &c, const std::string &where);
void validateToolOutput(const std::vector<ToolOverride> &tools);

// Versions are written "major.minor.oem.build".
bool parseVersion(const std::string &text, uint16_t out[4]);

// EUI-64 of a namespace: its own, or one made up from the adapter.
uint64_t namespaceEui64(const Controller &c, const Namespace &ns);

}  // namespace qtzemu
