#pragma once

// Resource and control ids shared by the window hosts, the resource script and the dialog's logic.
// Plain defines so the resource compiler can read this file too.
#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_MAIN_DIALOG 102
#define IDR_MAINFRAME 128

#define IDC_CONN_STATUS 1000
#define IDC_GET_HID_INFO 1001
#define IDC_ENTER_PAIRING 1002
#define IDC_INFO_LINE1 1003
#define IDC_INFO_LINE2 1004
#define IDC_DONGLE_PAR1 1062
#define IDC_DONGLE_STATE 1063
#define IDC_KEYBOARD_PAR1 1064
#define IDC_DONGLE_PAR2 1066
#define IDC_KEYBOARD_STATE 1067
#define IDC_KEYBOARD_PAR2 1068
#define IDC_CHANGE_PAIR_ADDR 1069

// System-menu command of the About entry; its low four bits are clear.
#define IDM_ABOUTBOX 0x0010
