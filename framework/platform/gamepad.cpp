/*
 * Polls sixteen joystick slots and turns raw readings into axes from -1 to 1, a hat angle, and
 * button and hat records with press and release edges. An update polls each slot in turn, then
 * copies the results into the controller objects that getState hands out. The other queries read
 * what the last update left. One time reading serves the whole update, so all devices share the
 * same instant.
 */
#include "framework/platform/gamepad.hpp"

#include <algorithm>
#include <unordered_map>

#include "framework/core/api/logger.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/text/formatter.hpp"
#include "framework/core/text/unicode.hpp"
#include "sys/pad/joystick.hpp"

namespace hvn {

namespace pad = sys::pad;

namespace {

// Devices whose own name says less than their product name.
const String* KnownProductName(uint32 vendor, uint32 product) {
    static const std::unordered_map<uint32, String> names = [] {
        std::unordered_map<uint32, String> table;
        table.max_load_factor(0.9f);
        table.emplace(0x057E'2006u, U"Joy-Con (L)");
        table.emplace(0x057E'2007u, U"Joy-Con (R)");
        table.emplace(0x057E'2009u, U"Pro Controller");
        return table;
    }();
    // Vendor goes in the high 16 bits, product in the low: 0x057E and 0x2009 give 0x057E2009. The
    // mask on product keeps its upper bits out of the vendor half.
    const auto found = names.find((vendor & 0xFFFF) << 16 | (product & 0xFFFF));
    return found == names.end() ? nullptr : &found->second;
}

// A record that is not held, without edges, timed from `now`.
detail::KeyRecord IdleRecord(uint64 now) {
    detail::KeyRecord record;
    record.pressStart = now;
    return record;
}

// The hat's sector, 0 to 7 clockwise from up, for an angle in degrees.
int HatSector(double degrees) {
    // Each bound closes a 45 degree sector centred on its direction and belongs to the lower one:
    // 22.5 is still 0, 90 is 2. 350 passes every bound and falls through to 0, up again.
    static constexpr double Bounds[] = {22.5, 67.5, 112.5, 157.5, 202.5, 247.5, 292.5, 337.5};
    for (int sector = 0; sector < 8; ++sector) {
        if (degrees <= Bounds[sector]) return sector;
    }
    return 0;
}

const GamepadInfo EmptyInfo{};

} // namespace

double detail::NormalizeAxis(uint32 value, uint32 lo, uint32 hi) {
    const int32 l = static_cast<int32>(lo);
    const int32 h = static_cast<int32>(hi);
    // In 64 bits: the signed 32-bit sums of wide ranges must not overflow.
    const int64 half = (int64{h} - l) / 2;
    const int64 centre = (int64{l} + h) / 2;
    // Also catches a range one unit wide, whose half rounds to 0, before the division.
    if (half == 0) return 0.0;
    const double v = static_cast<double>(int64{static_cast<int32>(value)} - centre) / static_cast<double>(half);
    // Halving rounds, so an end can overshoot: for 0 to 65535 both half and centre are 32767, and
    // 65535 gives 32768 / 32767, cut to 1.
    return std::clamp(v, -1.0, 1.0);
}

CGamepad::CGamepad(detail::MicrosecClock clock) : m_clock(clock) {
    const uint64 now = m_clock();
    m_states.reserve(MaxDevices);
    for (uint32 index = 0; index < MaxDevices; ++index) {
        m_states.emplace_back(index);
        m_devices[index].hat.fill(IdleRecord(now));
    }
}

CGamepad::~CGamepad() { detail::LogDestroyed(U"CGamepad"); }

void CGamepad::init() {
    detail::LogInitStarted(U"CGamepad");
    update(true);
    detail::LogInitialized(U"Gamepad");
}

void CGamepad::update(bool deviceChanged) {
    const uint64 now = m_clock();
    for (uint32 id = 0; id < MaxDevices; ++id) poll(id, deviceChanged, now);
    for (size_t index = 0; index < MaxDevices; ++index) {
        GamepadController& state = m_states[index];
        const Device& device = m_devices[index];
        state.axes = device.axes;
        // Rebuilt from scratch so the count follows the device: a slot that has disconnected ends
        // with no buttons.
        state.buttons.clear();
        for (size_t button = 0; button < device.buttons.size(); ++button) {
            state.buttons.emplace_back(InputDevice::Gamepad, static_cast<uint8>(button), static_cast<uint8>(index));
        }
    }
}

void CGamepad::poll(uint32 id, bool deviceChanged, uint64 now) {
    Device& device = m_devices[id];
    // An empty slot is probed only when a device change is reported; a connected one is read at
    // every update, which is how its loss is noticed.
    if (!device.connected && !deviceChanged) return;
    pad::JOYINFOEX info;
    pad::JOYCAPS caps;
    if (pad::joyGetPosEx(id, &info) != pad::JOYERR_NOERROR || pad::joyGetDevCaps(id, &caps) != pad::JOYERR_NOERROR) {
        if (device.connected) disconnect(device, now);
        return;
    }
    if (!device.connected) {
        const String* known = KnownProductName(caps.wMid, caps.wPid);
        device.info = GamepadInfo{id, caps.wMid, caps.wPid, known ? *known : Unicode::FromUTF8(caps.productName)};
        device.connected = true;
        Logger.write(LogKind::Info, U"🎮 Gamepad(" + ToString(uint64{id}) + U") `" + device.info.name + U"` connected");
    }

    // X and Y hold indices 0 and 1; the optional axes follow without gaps, so R is at 2 on a
    // device without Z and at 3 with it.
    device.axes.clear();
    device.axes.push_back(detail::NormalizeAxis(info.dwXpos, caps.wXmin, caps.wXmax));
    device.axes.push_back(detail::NormalizeAxis(info.dwYpos, caps.wYmin, caps.wYmax));
    const struct {
        uint32 bit, value, lo, hi;
    } optionalAxes[] = {{pad::JOYCAPS_HASZ, info.dwZpos, caps.wZmin, caps.wZmax},
                        {pad::JOYCAPS_HASR, info.dwRpos, caps.wRmin, caps.wRmax},
                        {pad::JOYCAPS_HASU, info.dwUpos, caps.wUmin, caps.wUmax},
                        {pad::JOYCAPS_HASV, info.dwVpos, caps.wVmin, caps.wVmax}};
    for (const auto& axis : optionalAxes) {
        if (caps.wCaps & axis.bit) device.axes.push_back(detail::NormalizeAxis(axis.value, axis.lo, axis.hi));
    }

    // Existing records survive the resize, so holds carry on from the previous frame; only added
    // ones start idle.
    device.buttons.resize(caps.wNumButtons, IdleRecord(now));
    for (size_t button = 0; button < device.buttons.size(); ++button) {
        device.buttons[button].update(((info.dwButtons >> (button % 32)) & 1) != 0, now);
    }

    if (caps.wCaps & (pad::JOYCAPS_HASPOV | pad::JOYCAPS_POV4DIR | pad::JOYCAPS_POVCTS)) {
        std::array<bool, 4> held{};
        if (info.dwPOV == pad::JOY_POVCENTERED) {
            device.hatPresent = false;
        } else {
            // The stored angle drops the fraction while the sector keeps it: 2260 stores 22, but
            // 22.6 falls in sector 1.
            device.hatAngle = info.dwPOV / 100;
            device.hatPresent = true;
            const int sector = HatSector(info.dwPOV / 100.0);
            // Odd sectors are diagonals and hold two directions: 4500 gives 45 degrees, sector 1,
            // so up and right.
            held = {sector == 7 || sector <= 1, sector >= 1 && sector <= 3, sector >= 3 && sector <= 5,
                    sector >= 5 && sector <= 7};
        }
        // Runs for a centred hat too, with nothing held, so that a direction let go gets its
        // release edge.
        for (size_t direction = 0; direction < 4; ++direction) device.hat[direction].update(held[direction], now);
    }
}

void CGamepad::disconnect(Device& device, uint64 now) {
    Logger.write(LogKind::Info,
                 U"🎮 Gamepad(" + ToString(uint64{device.info.index}) + U") `" + device.info.name + U"` disconnected");
    // Records are dropped rather than updated, so a button held at disconnection reports no
    // release edge.
    device.buttons.clear();
    device.hat.fill(IdleRecord(now));
    device.hatPresent = false;
    device.axes.clear();
    device.info = GamepadInfo{};
    device.connected = false;
}

const GamepadInfo& CGamepad::getInfo(size_t index) const {
    return index < MaxDevices ? m_devices[index].info : EmptyInfo;
}

// Button numbers are matched before hat codes, whose offset from GamepadPOVUp indexes the hat and
// so must follow its order. The pointer holds until the next update, which may resize the buttons.
const detail::KeyRecord* CGamepad::record(size_t index, uint32 code) const {
    if (index >= MaxDevices) return nullptr;
    const Device& device = m_devices[index];
    if (code < device.buttons.size()) return &device.buttons[code];
    if (code >= GamepadPOVUp && code <= GamepadPOVLeft) return &device.hat[code - GamepadPOVUp];
    return nullptr;
}

bool CGamepad::down(size_t index, uint32 code) const {
    const detail::KeyRecord* r = record(index, code);
    return r && r->down;
}

bool CGamepad::pressed(size_t index, uint32 code) const {
    const detail::KeyRecord* r = record(index, code);
    return r && r->pressed;
}

bool CGamepad::up(size_t index, uint32 code) const {
    const detail::KeyRecord* r = record(index, code);
    return r && r->up;
}

Duration CGamepad::pressedDuration(size_t index, uint32 code) const {
    const detail::KeyRecord* r = record(index, code);
    return r ? r->pressedDuration : Duration{0.0};
}

Optional<int32> CGamepad::getPOV(size_t index) const {
    if (index >= MaxDevices || !m_devices[index].hatPresent) return none;
    return static_cast<int32>(m_devices[index].hatAngle);
}

// The reference stays good across updates, since m_states is filled once, by the constructor.
GamepadController& CGamepad::getState(size_t index) {
    if (index >= MaxDevices) throw Error(U"Gamepad(): index must be in the range [0, 15]");
    return m_states[index];
}

} // namespace hvn
