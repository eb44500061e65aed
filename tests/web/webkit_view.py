"""A WebKitGTK view for the browser tests, driven by webkit.js: commands come
as JSON lines on file descriptor 3, answers and events go out as JSON lines on
descriptor 4. Pages are served through a URI scheme of the view's own
("umbracast://site/..."), each request handed to the driver, which answers it:
no port, no network. The page's reports arrive through a script message
handler. Console messages go to standard output (a setting of WebKit's), where
the driver reads them. Needs a display (Xvfb in CI) and Debian's python3 with
python3-gi, python3-gi-cairo and gir1.2-webkit2-4.1."""
import base64
import io
import json
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gio, GLib, Gtk, WebKit2  # noqa: E402

SCHEME = "umbracast"

commands = os.fdopen(3, "rb", buffering=0)
events = os.fdopen(4, "wb", buffering=0)
pages = {}
requests = {}
next_request = [1]
context = WebKit2.WebContext.get_default()


def send(message):
    events.write((json.dumps(message) + "\n").encode())


def answer(command_id, result=None, error=None):
    send({"id": command_id, "result": result} if error is None else {"id": command_id, "error": error})


def on_scheme_request(request):
    number = next_request[0]
    next_request[0] += 1
    requests[number] = request
    view = request.get_web_view()
    page = next((n for n, p in pages.items() if p["view"] is view), None)
    send({"event": "request", "page": page, "request": number, "uri": request.get_uri()})


context.register_uri_scheme(SCHEME, on_scheme_request)
security = context.get_security_manager()
security.register_uri_scheme_as_secure(SCHEME)
security.register_uri_scheme_as_cors_enabled(SCHEME)


def respond(command):
    request = requests.pop(command["request"])
    body = base64.b64decode(command["body"])
    stream = Gio.MemoryInputStream.new_from_bytes(GLib.Bytes.new(body))
    response = WebKit2.URISchemeResponse.new(stream, len(body))
    response.set_status(command["status"], None)
    response.set_content_type(command["type"])
    request.finish_with_response(response)


def open_page(command):
    number = command["page"]
    content = WebKit2.UserContentManager()
    content.register_script_message_handler("umbracastReport")
    content.connect("script-message-received::umbracastReport",
                    lambda _, result: send({"event": "report", "page": number,
                                            "payload": result.get_js_value().to_string()}))
    view = WebKit2.WebView(user_content_manager=content)
    settings = view.get_settings()
    settings.set_enable_write_console_messages_to_stdout(True)
    settings.set_enable_webgl(True)
    window = Gtk.Window()
    window.set_default_size(800, 800)
    window.add(view)
    window.show_all()

    def on_load(_, event):
        if event == WebKit2.LoadEvent.FINISHED:
            send({"event": "load", "page": number})

    def on_failed(_, event, uri, error):
        send({"event": "load-failed", "page": number, "uri": uri, "error": error.message})
        return False

    view.connect("load-changed", on_load)
    view.connect("load-failed", on_failed)
    pages[number] = {"view": view, "window": window, "content": content}
    return number


def add_script(command):
    content = pages[command["page"]]["content"]
    content.add_script(WebKit2.UserScript.new(command["source"], WebKit2.UserContentInjectedFrames.TOP_FRAME,
                                              WebKit2.UserScriptInjectionTime.START, None, None))


def evaluate(command):
    view = pages[command["page"]]["view"]

    def done(_, result):
        try:
            value = view.call_async_javascript_function_finish(result)
            answer(command["id"], value.to_string())
        except GLib.Error as error:
            answer(command["id"], error=error.message)

    view.call_async_javascript_function("return " + command["expression"], -1, None, None, None, None, done)


def screenshot(command):
    view = pages[command["page"]]["view"]

    def done(_, result):
        try:
            surface = view.get_snapshot_finish(result)
            png = io.BytesIO()
            surface.write_to_png(png)
            answer(command["id"], base64.b64encode(png.getvalue()).decode())
        except GLib.Error as error:
            answer(command["id"], error=error.message)

    region = WebKit2.SnapshotRegion.FULL_DOCUMENT if command.get("fullPage") else WebKit2.SnapshotRegion.VISIBLE
    view.get_snapshot(region, WebKit2.SnapshotOptions.NONE, None, done)


def close_page(command):
    page = pages.pop(command["page"])
    page["window"].destroy()


def on_command(line):
    command = json.loads(line)
    kind = command["command"]
    try:
        if kind == "open":
            answer(command["id"], open_page(command))
        elif kind == "script":
            add_script(command)
            answer(command["id"])
        elif kind == "navigate":
            pages[command["page"]]["view"].load_uri(command["url"])
            answer(command["id"])
        elif kind == "evaluate":
            evaluate(command)
        elif kind == "screenshot":
            screenshot(command)
        elif kind == "respond":
            respond(command)
        elif kind == "close":
            close_page(command)
            answer(command["id"])
        elif kind == "quit":
            answer(command["id"])
            Gtk.main_quit()
        else:
            answer(command["id"], error="no command " + kind)
    except Exception as error:  # the driver gets every failure as an answer
        if "id" in command:
            answer(command["id"], error=repr(error))
        else:
            raise


buffered = [b""]


def on_readable(_, condition):
    if condition & (GLib.IO_HUP | GLib.IO_ERR):
        Gtk.main_quit()
        return False
    chunk = commands.read(1 << 16)
    if not chunk:
        Gtk.main_quit()
        return False
    buffered[0] += chunk
    while b"\n" in buffered[0]:
        line, buffered[0] = buffered[0].split(b"\n", 1)
        on_command(line.decode())
    return True


GLib.io_add_watch(commands.fileno(), GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP | GLib.IO_ERR, on_readable)
send({"event": "ready"})
sys.stdout.flush()
Gtk.main()
