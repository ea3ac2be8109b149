#include "ui/ShmPresenter.h"

#include <QGuiApplication>

#ifdef QUARVEL_XCB_SHM
#include <QtGui/qguiapplication_platform.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>
// Only for the display's name (a macro over the display's record); the
// presenter talks to the server on a connection of its own.
#include <X11/Xlib.h>
#endif

#include <algorithm>
#include <utility>

namespace quarvel::ui {

#ifdef QUARVEL_XCB_SHM

namespace {

template <typename T>
struct Freed {
  T* p;
  explicit Freed(T* q) : p(q) {}
  ~Freed() { std::free(p); }
  Freed(const Freed&) = delete;
  Freed& operator=(const Freed&) = delete;
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

// The depth of the window when its pixels are 32-bit words 0x..RRGGBB in this
// machine's byte order (TrueColor with 8 bits each for red, green and blue),
// else 0.
uint8_t xrgbDepth(xcb_connection_t* c, xcb_window_t window) {
  Freed<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  Freed<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
  if (!geometry || !attributes) return 0;  // no such window on this display
  const xcb_setup_t* setup = xcb_get_setup(c);
  const uint16_t one = 1;
  const bool littleEndian = *reinterpret_cast<const uint8_t*>(&one) == 1;
  if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != littleEndian) return 0;
  bool words = false;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == geometry->depth)
      words = f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
  if (!words) return 0;
  for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
    for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d)) {
      if (d.data->depth != geometry->depth) continue;
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
        if (v.data->visual_id == attributes->visual)
          return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000 &&
                         v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF
                     ? geometry->depth
                     : 0;
    }
  return 0;
}

QNativeInterface::QX11Application* qtX11() {
  return qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}

// The name of the display Qt opened, so that our connection reaches the same
// server even when it was given on the command line.
const char* qtDisplayName() {
  auto* x11 = qtX11();
  Display* display = x11 ? x11->display() : nullptr;
  return display ? DisplayString(display) : nullptr;
}

// Waits until the server has handled every request Qt sent, the making of the
// window among them: requests on two connections are not ordered otherwise.
void syncWithQt() {
  auto* x11 = qtX11();
  xcb_connection_t* qt = x11 ? x11->connection() : nullptr;
  if (qt) std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
}

}  // namespace

struct ShmPresenter::Connection {
  xcb_connection_t* c = nullptr;
  xcb_window_t window = 0;
  xcb_gcontext_t gc = 0;
  uint8_t depth = 0;
  uint8_t completion = 0;  // the event type of a finished put
  uint32_t segments[2] = {0, 0};
  uint32_t* pixels[2] = {nullptr, nullptr};
  size_t bytes = 0;

  ~Connection() {
    if (!c) return;
    for (int i = 0; i < 2; ++i) {
      if (segments[i]) xcb_shm_detach(c, segments[i]);
      if (pixels[i]) shmdt(pixels[i]);
    }
    if (gc) xcb_free_gc(c, gc);
    xcb_disconnect(c);  // flushes what is still to be sent
  }

  // A segment of `bytes` the server has attached read-only; it is freed when
  // both sides have let go of it, even if the program ends abruptly.
  bool share(int i) {
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return false;
    void* at = shmat(id, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
      shmctl(id, IPC_RMID, nullptr);
      return false;
    }
    pixels[i] = static_cast<uint32_t*>(at);
    const uint32_t segment = xcb_generate_id(c);
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_shm_attach_checked(c, segment, static_cast<uint32_t>(id), 1));
    shmctl(id, IPC_RMID, nullptr);
    if (error) {  // a server on another machine cannot see our memory
      std::free(error);
      return false;
    }
    segments[i] = segment;
    return true;
  }
};

bool ShmPresenter::mayPresentHere() {
  return QGuiApplication::platformName() == QLatin1String("xcb");
}

std::unique_ptr<ShmPresenter> ShmPresenter::open(unsigned long window, int width, int height) {
  if (width <= 0 || height <= 0 || !mayPresentHere()) return nullptr;
  syncWithQt();
  auto x = std::make_unique<Connection>();
  x->c = xcb_connect(qtDisplayName(), nullptr);
  if (xcb_connection_has_error(x->c)) return nullptr;
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(x->c, &xcb_shm_id);
  if (!shm || !shm->present) return nullptr;
  x->completion = static_cast<uint8_t>(shm->first_event + XCB_SHM_COMPLETION);
  x->window = static_cast<xcb_window_t>(window);
  x->depth = xrgbDepth(x->c, x->window);
  if (!x->depth) return nullptr;
  x->gc = xcb_generate_id(x->c);
  const uint32_t noExposures = 0;
  xcb_create_gc(x->c, x->gc, x->window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  x->bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  if (!x->share(0) || !x->share(1)) return nullptr;
  return std::unique_ptr<ShmPresenter>(new ShmPresenter(std::move(x), width, height));
}

ShmPresenter::ShmPresenter(std::unique_ptr<Connection> connection, int width, int height)
    : x_(std::move(connection)), width_(width), height_(height) {
  for (Buffer& b : buffers_) b.staleBottom = height;
}

ShmPresenter::~ShmPresenter() = default;

void ShmPresenter::settle(const void* event) {
  const auto* e = static_cast<const xcb_generic_event_t*>(event);
  // A put ends in its completion event, or in an error (the window is gone).
  // The server handles requests in order, so every earlier put is done too.
  const uint8_t type = e->response_type & 0x7F;
  if (type != x_->completion && type != 0) return;
  for (Buffer& b : buffers_)
    if (b.busy && static_cast<int32_t>(e->full_sequence - b.shown) >= 0) b.busy = false;
}

void ShmPresenter::collect() {
  while (xcb_generic_event_t* e = xcb_poll_for_event(x_->c)) {
    settle(e);
    std::free(e);
  }
  if (xcb_connection_has_error(x_->c)) lost_ = true;
}

bool ShmPresenter::waitFor(const Buffer& b) {
  while (b.busy && !lost_) {
    xcb_generic_event_t* e = xcb_wait_for_event(x_->c);
    if (!e) {
      lost_ = true;
      break;
    }
    settle(e);
    std::free(e);
  }
  return !lost_;
}

std::optional<ShmPresenter::Canvas> ShmPresenter::canvas(int top, int bottom) {
  collect();
  if (lost_) return std::nullopt;
  // The buffer drawn last if the server is done with it: it needs only the new rows.
  int pick = drawn_ >= 0 && !buffers_[drawn_].busy ? drawn_ : (drawn_ == 0 ? 1 : 0);
  if (!waitFor(buffers_[pick])) return std::nullopt;
  top = std::clamp(top, 0, height_);
  bottom = std::clamp(bottom, top, height_);
  for (Buffer& b : buffers_) {
    if (top == bottom) break;
    if (b.staleTop == b.staleBottom) {
      b.staleTop = top;
      b.staleBottom = bottom;
    } else {
      b.staleTop = std::min(b.staleTop, top);
      b.staleBottom = std::max(b.staleBottom, bottom);
    }
  }
  Buffer& b = buffers_[pick];
  const Canvas c{x_->pixels[pick], b.staleTop, b.staleBottom};
  b.staleTop = b.staleBottom = 0;
  drawn_ = pick;
  return c;
}

void ShmPresenter::show(int top, int bottom) {
  top = std::clamp(top, 0, height_);
  bottom = std::clamp(bottom, top, height_);
  if (drawn_ < 0 || lost_ || top == bottom) return;
  Buffer& b = buffers_[drawn_];
  const auto w = static_cast<uint16_t>(width_);
  const xcb_void_cookie_t put = xcb_shm_put_image(
      x_->c, x_->window, x_->gc, w, static_cast<uint16_t>(height_), 0, static_cast<uint16_t>(top),
      w, static_cast<uint16_t>(bottom - top), 0, static_cast<int16_t>(top), x_->depth,
      XCB_IMAGE_FORMAT_Z_PIXMAP, 1, x_->segments[drawn_], 0);
  b.busy = true;
  b.shown = put.sequence;
  xcb_flush(x_->c);
}

void ShmPresenter::showAgain() { show(0, height_); }

#else  // no X libraries at build time: Qt draws the picture

struct ShmPresenter::Connection {};

bool ShmPresenter::mayPresentHere() { return false; }
std::unique_ptr<ShmPresenter> ShmPresenter::open(unsigned long, int, int) { return nullptr; }
ShmPresenter::ShmPresenter(std::unique_ptr<Connection> c, int w, int h)
    : x_(std::move(c)), width_(w), height_(h) {}
ShmPresenter::~ShmPresenter() = default;
std::optional<ShmPresenter::Canvas> ShmPresenter::canvas(int, int) { return std::nullopt; }
void ShmPresenter::show(int, int) {}
void ShmPresenter::showAgain() {}
void ShmPresenter::settle(const void*) {}
void ShmPresenter::collect() {}
bool ShmPresenter::waitFor(const Buffer&) { return false; }

#endif

}  // namespace quarvel::ui
