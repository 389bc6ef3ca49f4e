#pragma once
// What a screen capture sees on the test program's own X server
// (WindowManagerDisplay.h), taken as a capture program takes it: through a
// connection of its own, from the server, not from the program's widgets.
// One sample is a window's title as the server holds it, the title as the
// window manager shows it, and the colour of some of the window's pixels as
// they are on the screen, all read while the server is grabbed, so that
// they are of one moment whatever the program and the window manager send
// meanwhile. A thread of its own samples without pause until stopped.
// Include only from tests labelled x11, which link libxcb.

#include "platform/ThreadName.h"

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orvtest {

struct CapturePoint {
    int x = 0;  // in the window's own coordinates
    int y = 0;
};

struct CaptureSample {
    // _NET_WM_NAME of the window: the title the program set last.
    std::string title;
    // _NET_WM_VISIBLE_NAME: the title the window manager has taken for its
    // title bar (empty while it has taken none).
    std::string shownTitle;
    // 0xRRGGBB of each point, in the order asked for.
    std::vector<uint32_t> pixels;
};

class XScreenCapture {
public:
    // Connects to the display that DISPLAY names.
    XScreenCapture() {
        int screenNumber = 0;
        m_connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_connection) != 0) return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
        if (screens.rem <= 0) return;
        m_root = screens.data->root;
        m_netWmName = Atom("_NET_WM_NAME");
        m_visibleName = Atom("_NET_WM_VISIBLE_NAME");
        m_utf8 = Atom("UTF8_STRING");
    }
    ~XScreenCapture() {
        Stop();
        xcb_disconnect(m_connection);
    }
    XScreenCapture(const XScreenCapture&) = delete;
    XScreenCapture& operator=(const XScreenCapture&) = delete;

    bool Connected() const {
        return xcb_connection_has_error(m_connection) == 0 && m_root != 0 && m_netWmName != 0 &&
               m_visibleName != 0 && m_utf8 != 0;
    }

    // One sample of window (the program's own X window, QWidget::winId)
    // at these points; false when the server could not give one (the window
    // is gone, a point lies off the screen).
    bool Take(uint32_t window, const std::vector<CapturePoint>& points, CaptureSample& sample) {
        xcb_grab_server(m_connection);
        const bool taken = TakeGrabbed(window, points, sample);
        xcb_ungrab_server(m_connection);
        xcb_flush(m_connection);
        return taken;
    }

    // Samples on a thread of its own, one sample after the other, until
    // Stop or until the samples reach limit. Between two samples the server
    // is left to the other clients for a moment, as a capture program
    // leaves it, so that the window manager keeps up.
    void Start(uint32_t window, std::vector<CapturePoint> points, size_t limit) {
        m_stop = false;
        m_running = true;
        m_sampler = std::thread([this, window, points = std::move(points), limit] {
            plat::SetCurrentThreadName("orv-x-capture");
            while (!m_stop.load() && m_samples.size() < limit) {
                CaptureSample sample;
                if (Take(window, points, sample)) {
                    m_samples.push_back(std::move(sample));
                    ++m_taken;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            m_running = false;
        });
    }

    // How many samples the thread has taken so far.
    size_t Taken() const { return m_taken.load(); }

    // Returns once the thread has taken two more samples, so that one of
    // them began after the call: what the screen showed when it was called
    // has been seen. At once when the thread does not sample.
    void AwaitNextSample() const {
        const size_t target = m_taken.load() + 2;
        while (m_running.load() && m_taken.load() < target) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }

    // The samples taken since Start, once the thread has ended.
    const std::vector<CaptureSample>& Stop() {
        m_stop = true;
        if (m_sampler.joinable()) m_sampler.join();
        return m_samples;
    }

private:
    template <typename Reply>
    using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

    template <typename Reply>
    static Owned<Reply> Own(Reply* reply) {
        return Owned<Reply>(reply, &std::free);
    }

    xcb_atom_t Atom(const char* name) {
        const auto reply = Own(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : 0;
    }

    std::string Text(xcb_get_property_cookie_t cookie) {
        const auto reply = Own(xcb_get_property_reply(m_connection, cookie, nullptr));
        if (!reply || reply->format != 8) return {};
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
        return std::string(bytes, static_cast<size_t>(xcb_get_property_value_length(reply.get())));
    }

    xcb_get_property_cookie_t AskText(uint32_t window, xcb_atom_t property) {
        return xcb_get_property(m_connection, 0, window, property, m_utf8, 0, 1024);
    }

    bool TakeGrabbed(uint32_t window, const std::vector<CapturePoint>& points, CaptureSample& sample) {
        const xcb_get_property_cookie_t title = AskText(window, m_netWmName);
        const xcb_get_property_cookie_t shown = AskText(window, m_visibleName);
        const xcb_translate_coordinates_cookie_t origin =
            xcb_translate_coordinates(m_connection, window, m_root, 0, 0);
        sample.title = Text(title);
        sample.shownTitle = Text(shown);
        const auto place = Own(xcb_translate_coordinates_reply(m_connection, origin, nullptr));
        if (!place) return false;
        // The screen's pixels, as a capture of the whole screen reads them.
        std::vector<xcb_get_image_cookie_t> images;
        for (const CapturePoint& point : points) {
            images.push_back(xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root,
                                           static_cast<int16_t>(place->dst_x + point.x),
                                           static_cast<int16_t>(place->dst_y + point.y), 1, 1, ~0u));
        }
        bool all = true;
        for (const xcb_get_image_cookie_t& cookie : images) {
            const auto image = Own(xcb_get_image_reply(m_connection, cookie, nullptr));
            // A screen of depth 24 keeps a pixel in 32 bits, blue in the
            // lowest byte, in this machine's byte order.
            if (!image || xcb_get_image_data_length(image.get()) < 4) {
                all = false;
                continue;
            }
            uint32_t pixel = 0;
            std::memcpy(&pixel, xcb_get_image_data(image.get()), sizeof pixel);
            sample.pixels.push_back(pixel & 0xFFFFFFu);
        }
        return all;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_netWmName = 0;
    xcb_atom_t m_visibleName = 0;
    xcb_atom_t m_utf8 = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_taken{0};
    std::atomic<bool> m_running{false};
    // Written only by the sampling thread while it runs.
    std::vector<CaptureSample> m_samples;
    std::thread m_sampler;
};

}  // namespace orvtest
