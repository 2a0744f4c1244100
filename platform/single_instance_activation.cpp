// The activation token of a second start, handed to the window system of the running copy.
#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/single_instance.hpp"

#if TOLVANE_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace tolvane {

namespace {

#if TOLVANE_HAVE_XCB
// Waits for the X server's reply, so each call costs a round trip. The 0 asks the server to create
// a missing atom; XCB_ATOM_NONE therefore means that no reply came.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  // The reply is allocated with malloc and belongs to the caller, hence std::free as the deleter.
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The startup notification's "remove" message: the desktop stops showing the start as busy.
void EndLaunchFeedback(xcb_connection_t* c, xcb_window_t root, xcb_window_t window,
                       const std::string& id) {
  std::string text = "remove: ID=\"";
  // A quote or backslash in the id gets a backslash in front, or it would end or alter the quoted
  // value.
  for (const char ch : id) {
    if (ch == '"' || ch == '\\') text += '\\';
    text += ch;
  }
  text += '"';
  // The NUL is counted in text.size(), so the loop sends it too; it marks the end of the message
  // for the receiver. An id of 10 characters gives 12 + 10 + 2 = 24 bytes: one message of 20 and
  // one of 4.
  text += '\0';
  const xcb_atom_t begin = Atom(c, "_NET_STARTUP_INFO_BEGIN");
  const xcb_atom_t more = Atom(c, "_NET_STARTUP_INFO");
  if (begin == XCB_ATOM_NONE || more == XCB_ATOM_NONE) return;
  // Twenty bytes a message, the first under the BEGIN type.
  for (std::size_t at = 0; at < text.size(); at += 20) {
    // Zeroed, so the bytes behind a short last piece are 0.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 8;
    event.window = window;
    event.type = at == 0 ? begin : more;
    std::memcpy(event.data.data8, text.data() + at, std::min<std::size_t>(20, text.size() - at));
    // Goes to the root window, where clients that watch its property changes receive it.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                   reinterpret_cast<const char*>(&event));
  }
}

// The interface is null when Qt does not run on X11. winId() creates the native window if there is
// none yet, so the property has a window to be set on.
void PassStartupId(QWindow* window, const std::string& id) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return;
  xcb_connection_t* c = x11->connection();
  const auto handle = static_cast<xcb_window_t>(window->winId());
  const xcb_atom_t property = Atom(c, "_NET_STARTUP_ID");
  const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");
  if (property != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, handle, property, utf8, 8,
                        static_cast<std::uint32_t>(id.size()), id.data());
  }
  const xcb_setup_t* setup = xcb_get_setup(c);
  const xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup);
  if (screen.rem > 0) EndLaunchFeedback(c, screen.data->root, handle, id);
  // xcb buffers requests; without the flush they could stay unsent.
  xcb_flush(c);
}
#endif

}  // namespace

void PassActivationToken(QWindow* window, const std::string& token, const QString& platformName) {
  // Used only as the validity test: an empty message means a missing, overlong or unprintable
  // token.
  if (window == nullptr || SingleInstance::ActivationMessage(token).empty()) return;
  if (platformName.startsWith(QLatin1String("wayland"))) {
    qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(token));
  } else if (platformName == QLatin1String("xcb")) {
#if TOLVANE_HAVE_XCB
    PassStartupId(window, token);
#endif
  }
}

}  // namespace tolvane
