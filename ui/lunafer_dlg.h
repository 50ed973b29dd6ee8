#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "hid/device_change.h"
#include "hid/dongle_exchange.h"
#include "hid/hid_system.h"
#include "protocol/hid_report.h"
#include "ui/colour_rules.h"
#include "ui/pairing_view.h"
#include "ui/window_host.h"

namespace lunafer {

inline constexpr unsigned POLL_TIMER_ID = 1;

// The main window's logic: all of the program's state, and a handler for each event the window
// delivers. Platform-free: it reaches the window through WindowHost and the dongle through
// HidSystem. Not thread-safe; every call comes on the window's thread.
class CLunaferDlg {
public:
    CLunaferDlg(WindowHost& host, HidSystem& hid);
    ~CLunaferDlg();
    CLunaferDlg(const CLunaferDlg&) = delete;
    CLunaferDlg& operator=(const CLunaferDlg&) = delete;

    // Runs once the window and its controls exist, before the window is first shown.
    bool OnInitDialog();

    // Message map.
    void OnSysCommand(unsigned commandId, std::intptr_t parameter);
    void OnPaint();
    int OnQueryDragIcon() const { return m_hIcon; }
    // A device came or went (None changes nothing). True, as the window message's result.
    bool OnDeviceChange(DeviceChange change);
    std::optional<ColorRef> OnCtlColor(int controlId) const;
    void OnBnClickedGetHidInfo();
    void OnBnClickedEnterPairing();
    void OnTimer(std::uintptr_t timerId);
    void OnBnClickedChangePairAddr();
    // Routes a button click by control id; false for an id the map does not handle.
    bool OnBnClicked(int controlId);

    void RegisterHotplugMonitor();
    void ConnectHid(std::string vid, std::string pid);
    void OnHidArrival();
    int ReadInputReport(HidReport& destination, int timeoutMs);
    void UpdatePairingStatus();

    // State as the window shows it, for hosts and tests.
    bool IsDeviceOpen() const { return m_hDevice != nullptr; }
    const std::string& OpenDevicePath() const { return m_strDevicePath; }
    bool IsConnected() const { return m_bConnected; }
    bool IsPollEnabled() const { return m_bPollEnabled; }
    bool IsAddrChangeSupported() const { return m_bAddrChangeSupported; }
    int DongleStateClass() const { return static_cast<int>(m_nDongleState); }
    int KeyboardStateClass() const { return static_cast<int>(m_nKeyboardState); }

private:
    void AddAboutMenuEntry();
    void EnterConnectedState();
    void CloseDevice();
    void ShowDisconnected();
    void OnRemoveComplete();
    void QueryInfo();
    bool AwaitInfoReply(HidReport& buffer);

    WindowHost& m_host;
    HidSystem& m_hid;

    int m_hIcon;
    std::unique_ptr<HidDevice> m_hDevice;  // null when no dongle is open
    std::string m_strDevicePath;           // interface path of m_hDevice
    unsigned m_linkGeneration = 0;         // changes whenever m_hDevice is given up
    DialogControl* m_pStatusText = nullptr;
    DialogControl* m_pInfoLine1 = nullptr;
    DialogControl* m_pInfoLine2 = nullptr;
    DialogControl* m_pDongleState = nullptr;
    StateClass m_nDongleState = StateClass::Default;
    DialogControl* m_pDonglePar1 = nullptr;
    DialogControl* m_pDonglePar2 = nullptr;
    DialogControl* m_pKeyboardState = nullptr;
    StateClass m_nKeyboardState = StateClass::Default;
    DialogControl* m_pKeyboardPar1 = nullptr;
    DialogControl* m_pKeyboardPar2 = nullptr;
    bool m_bPollEnabled = false;
    std::optional<unsigned> m_infoQueryLink;  // the link whose identification replies are awaited
    bool m_bAddrChangeSupported = false;
    std::optional<PointFont> m_fontStatus;
    bool m_bConnected = false;
    std::string m_strVid;
    std::string m_strPid;
    HidReport m_inReport{};
};

}  // namespace lunafer
