#include "host/title_bar_theme.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWidget>
#include <cstdlib>
#include <xcb/xcb.h>

#include "app/main/dark_palette.h"

namespace host {
namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

}  // namespace

void ApplyTitleBarTheme(QWidget& window) {
    // The offscreen platform offers the X11 interface too, without a connection.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || !window.windowHandle()) return;
    const xcb_atom_t variantAtom = internAtom(connection, "_GTK_THEME_VARIANT");
    const xcb_atom_t textAtom = internAtom(connection, "UTF8_STRING");
    if (variantAtom == XCB_ATOM_NONE || textAtom == XCB_ATOM_NONE) return;
    const QByteArray variant = isDarkPalette(QGuiApplication::palette()) ? "dark" : "light";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), variantAtom,
                        textAtom, 8, static_cast<uint32_t>(variant.size()), variant.constData());
    xcb_flush(connection);
}

}  // namespace host
