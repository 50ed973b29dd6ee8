#pragma once

#include <umockdev.h>

#include <map>
#include <string>

namespace lunafer::testing {

// A fake sysfs and /dev (umockdev; the test runs under umockdev-wrapper) holding a machine's HID
// devices: USB device, its interface, the HID device and its hidraw node, as the kernel lays them
// out.
class Testbed {
public:
    Testbed() : bed_(umockdev_testbed_new()) {}
    ~Testbed() { g_object_unref(bed_); }
    Testbed(const Testbed&) = delete;
    Testbed& operator=(const Testbed&) = delete;

    struct Hidraw {
        std::string usbDevice;  // syspath of the USB device
        std::string node;       // "/dev/hidrawN"
    };

    // A USB HID interface with a hidraw node. `interfaceNumber` (two hex digits) goes into the USB
    // interface's bInterfaceNumber when `withUsbInterface`, and always into HID_PHYS as inputN.
    Hidraw AddUsbHidraw(const std::string& busPort, const char* vid, const char* pid, int interfaceNumber,
                        int hidrawNumber, bool withUsbInterface = true) {
        char ifaceText[8];
        g_snprintf(ifaceText, sizeof ifaceText, "%02x", interfaceNumber);
        char hidId[40];
        g_snprintf(hidId, sizeof hidId, "0003:0000%s:0000%s", vid, pid);
        const std::string phys = "usb-0000:00:14.0-" + busPort + "/input" + std::to_string(interfaceNumber);
        const std::string node = "/dev/hidraw" + std::to_string(hidrawNumber);
        const std::string rawName = "hidraw" + std::to_string(hidrawNumber);
        const std::string hidName = std::string("0003:") + vid + ":" + pid + "." + std::to_string(hidrawNumber);

        std::string& usb = usbDevices_[busPort];
        if (usb.empty()) {
            Own added(umockdev_testbed_add_device(bed_, "usb", busPort.c_str(), nullptr, "idVendor", vid, "idProduct",
                                                  pid, nullptr, "DEVTYPE", "usb_device", nullptr));
            usb = added.get();
        }
        Own parent;
        if (withUsbInterface) {
            const std::string ifaceName = busPort + ":1." + std::to_string(interfaceNumber);
            parent.reset(umockdev_testbed_add_device(bed_, "usb", ifaceName.c_str(), usb.c_str(), "bInterfaceNumber",
                                                     ifaceText, nullptr, "DEVTYPE", "usb_interface", nullptr));
        }
        Own hid(umockdev_testbed_add_device(bed_, "hid", hidName.c_str(), withUsbInterface ? parent.get() : usb.c_str(),
                                            nullptr, "HID_ID", hidId, "HID_PHYS", phys.c_str(), nullptr));
        const std::string devnum = "241:" + std::to_string(hidrawNumber);
        Own raw(umockdev_testbed_add_device(bed_, "hidraw", rawName.c_str(), hid.get(), "dev", devnum.c_str(), nullptr,
                                            "DEVNAME", node.c_str(), nullptr));
        // The node itself: a plain file under the testbed's /dev.
        Own root(umockdev_testbed_get_root_dir(bed_));
        const std::string devDir = std::string(root.get()) + "/dev";
        g_mkdir_with_parents(devDir.c_str(), 0755);
        g_file_set_contents((devDir + "/" + rawName).c_str(), "", 0, nullptr);
        return {usb, node};
    }

    void Uevent(const std::string& syspath, const char* action) {
        umockdev_testbed_uevent(bed_, syspath.c_str(), action);
    }

    UMockdevTestbed* get() { return bed_; }

private:
    struct Own {
        Own() = default;
        explicit Own(gchar* p) : ptr(p) {}
        ~Own() { g_free(ptr); }
        void reset(gchar* p) {
            g_free(ptr);
            ptr = p;
        }
        const gchar* get() const { return ptr; }
        gchar* ptr = nullptr;
    };

    UMockdevTestbed* bed_;
    std::map<std::string, std::string> usbDevices_;  // by bus port
};

}  // namespace lunafer::testing
