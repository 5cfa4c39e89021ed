// The GTK 3 / WebKitGTK 4.1 backend of the platform layer.
#include <glib-unix.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "backend.h"
#include "json.h"
#include "platform.h"

namespace vestrand::platform {

namespace {

// The page side of the bridge: one frozen object whose invoke() posts [command, argument JSON] and
// resolves with the parsed JSON answer or rejects with the error as a plain string; `start` holds
// the host's start values and whether the window is drawn without a GPU. A string `data`
// argument travels as a third element of its own, and a plain string answer comes back as the one
// element of an array, so neither a saved nor a loaded workspace text is escaped on its way. A save's text goes as
// the body of a request to the program's own scheme instead: the message would copy it as a script value. A save
// may carry only its change to an earlier save's text: the body is then the replacing text, and the address names
// the earlier save and the bytes replaced. The request carries the run's save key, which no other script in the page
// can read: the literal lies outside every function the page can reach, and the objects handed to fetch have no
// prototype for a page's getter to sit on. Each value is read once, so what was checked is what is sent.
constexpr const char* kBridgeScript = R"JS((() => {
  const handler = window.webkit.messageHandlers[%HANDLER%];
  const post = handler.postMessage.bind(handler);
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const assign = Object.assign;
  const isArray = Array.isArray;
  const entries = Object.entries;
  const asText = (e) => typeof e === 'string' ? e : (e && typeof e.message === 'string' ? e.message : String(e));
  const request = fetch.bind(globalThis);
  const wellFormed = Function.prototype.call.bind(String.prototype.isWellFormed);
  const savePath = %SAVE_PATH%;
  const saveKey = %SAVE_KEY%;
  const saveKeyHeader = %SAVE_KEY_HEADER%;
  const saveText = (text, names) => request(savePath + names, {
    __proto__: null, method: 'POST', body: text, cache: 'no-store', credentials: 'omit', headers: { __proto__: null, [saveKeyHeader]: saveKey },
  }).then(
    (response) => response.text().then((answer) => {
      if (!response.ok) throw answer;
      return parse(answer);
    }),
    (e) => { throw asText(e); });
  const query = (pairs) => pairs.length === 0 ? '' : '?' + pairs.map(([key, value]) => key + '=' + encodeURIComponent(String(value))).join('&');
  const invoke = (command, args) => {
    let payload;
    try {
      const given = args === undefined ? {} : args;
      if (command === 'save_workspace' && given !== null && typeof given === 'object') {
        const named = given.serial;
        const data = given.data;
        const change = given.change;
        const serial = typeof named === 'string' ? [['serial', named]] : [];
        // A text with a lone surrogate goes as a message: a request's body would carry U+FFFD in its place.
        if (typeof data === 'string' && wellFormed(data)) return saveText(data, query(serial));
        const text = change !== null && typeof change === 'object' ? change.text : undefined;
        if (typeof text === 'string') {
          const offsets = { base: change.base, from: change.from, to: change.to, size: change.size };
          if (wellFormed(text)) return saveText(text, query([...serial, ...entries(offsets)]));
          payload = [String(command), stringify(assign({}, given, { change: offsets })), text];
        }
      }
      if (payload === undefined && given !== null && typeof given === 'object' && typeof given.data === 'string') {
        const rest = assign({}, given);
        delete rest.data;
        payload = [String(command), stringify(rest), given.data];
      } else if (payload === undefined) {
        payload = [String(command), stringify(given)];
      }
    } catch (e) {
      return Promise.reject(asText(e));
    }
    return post(payload).then((answer) => isArray(answer) ? answer[0] : parse(answer), (e) => { throw asText(e); });
  };
  Object.defineProperty(globalThis, %GLOBAL%, {
    value: Object.freeze({ desktop: true, invoke, start: Object.freeze(assign({ softwareRendering: %SOFTWARE% }, %START%)) }),
    writable: false, enumerable: false, configurable: false,
  });
})();)JS";

// The program's own file, or empty where the system does not tell.
std::string own_file() {
  gchar* self = g_file_read_link("/proc/self/exe", nullptr);
  if (self == nullptr) return {};
  std::string path = self;
  g_free(self);
  return path;
}

// A GPU the web process can draw with shows up as a render node it may open; software GL has none.
bool has_gpu_render_node() {
  GDir* dir = g_dir_open("/dev/dri", 0, nullptr);
  if (!dir) return false;
  bool found = false;
  for (const char* name = g_dir_read_name(dir); name && !found; name = g_dir_read_name(dir)) {
    if (g_str_has_prefix(name, "renderD")) {
      std::string path = std::string("/dev/dri/") + name;
      found = g_access(path.c_str(), R_OK | W_OK) == 0;
    }
  }
  g_dir_close(dir);
  return found;
}

void enable_feature(WebKitSettings* settings, const char* identifier) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (g_strcmp0(webkit_feature_get_identifier(feature), identifier) == 0) {
      webkit_settings_set_feature_enabled(settings, feature, TRUE);
    }
  }
  webkit_feature_list_unref(features);
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// One pending answer to the page; answered at most once, from the main thread.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;

  PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
  ~PendingReply() {
    if (reply) webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
  void answer(const CommandReply& result) {
    if (!reply) return;
    if (result.ok) {
      JSCValue* value = result.plain ? jsc_value_new_array(context, G_TYPE_STRING, result.text.c_str(), G_TYPE_NONE)
                                     : jsc_value_new_string(context, result.text.c_str());
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
    } else {
      webkit_script_message_reply_return_error_message(reply, result.text.c_str());
    }
    webkit_script_message_reply_unref(reply);
    reply = nullptr;
  }
};

// The desktop's own colour scheme as the web view reads it for the page's prefers-color-scheme.
bool desktop_prefers_dark() {
  gboolean prefer_dark = FALSE;
  gchar* theme = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &theme,
               nullptr);
  const char* forced = g_getenv("GTK_THEME");
  bool dark = prefer_dark || (theme && (g_str_has_suffix(theme, "-dark") || g_str_has_suffix(theme, "-Dark"))) ||
              (forced && g_str_has_suffix(forced, ":dark"));
  g_free(theme);
  return dark;
}

bool is_editing_action(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
      return true;
    default:
      return false;
  }
}

class GtkBackend final : public Backend {
 public:
  explicit GtkBackend(Platform& platform) : platform_(platform) {}

  ~GtkBackend() override {
    if (window_) gtk_widget_destroy(window_);
    if (upload_hold_) cairo_surface_destroy(upload_hold_);
  }

  std::optional<std::string> init(const AppContext& context) override {
    g_set_prgname(context.package.internal_name.c_str());
    if (!gtk_init_check(nullptr, nullptr)) {
      const char* display = g_getenv("DISPLAY");
      return std::string("cannot open display: ") + (display ? display : "(DISPLAY is not set)");
    }
    g_set_application_name(context.product_name.c_str());
    return std::nullopt;
  }

  std::string user_config_dir() override { return g_get_user_config_dir(); }

  void create_window(const AppContext& context, const WindowConfig& config,
                     const std::optional<WindowState>& remembered, const std::string& web_data_dir,
                     const std::string& start_url, const PageStart& start) override {
    scheme_ = context.scheme;
    save_title_ = context.save_dialog_title;
    folder_title_ = context.folder_dialog_title;

    std::string data_dir = !web_data_dir.empty() ? web_data_dir
                                                 : std::string(g_get_user_data_dir()) + "/" + context.identifier + "/webview";
    std::string cache_dir = std::string(g_get_user_cache_dir()) + "/" + context.identifier + "/webview";
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    // The web process's own code (web_heap.c) lies beside the program; where it is missing the page runs without it.
    if (const std::string self = own_file(); !self.empty()) {
      gchar* folder = g_path_get_dirname(self.c_str());
      gchar* extensions = g_build_filename(folder, "web-extensions", nullptr);
      webkit_web_context_set_web_extensions_directory(web_context, extensions);
      g_free(extensions);
      g_free(folder);
    }
    // The page loads nothing but its own assets, which it keeps: a resource cache only keeps what the page let go of,
    // such as every exported picture's decoded drawing (about 600 MB per export of a large project until it filled).
    webkit_web_context_set_cache_model(web_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_register_uri_scheme(web_context, scheme_.c_str(), &GtkBackend::on_scheme_request, this,
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme_.c_str());

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    std::string signal = "script-message-with-reply-received::" + scheme_;
    g_signal_connect(content, signal.c_str(), G_CALLBACK(&GtkBackend::on_script_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, scheme_.c_str(), nullptr);
    const bool software = !has_gpu_render_node();
    std::string source = replace_all(kBridgeScript, "%HANDLER%", json_string(scheme_));
    source = replace_all(source, "%GLOBAL%", json_string(context.page_global));
    source = replace_all(source, "%SOFTWARE%", software ? "true" : "false");
    source = replace_all(source, "%SAVE_PATH%", json_string(scheme_ + "://localhost/" + std::string(kPostedSavePath)));
    source = replace_all(source, "%SAVE_KEY_HEADER%", json_string(std::string(kSaveKeyHeader)));
    source = replace_all(source, "%SAVE_KEY%", json_string(platform_.save_key()));
    // Last, so nothing inside the values is taken for a placeholder.
    source = replace_all(source, "%START%", start.values_json);
    std::string own_pages = scheme_ + "://localhost/*";
    const char* allow[] = {own_pages.c_str(), nullptr};
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    // In software GL a whole-window composite costs tens of milliseconds; a caret blink or a key changes a few pixels.
    if (software) enable_feature(settings, "UseDamagingInformationForCompositing");

    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager",
                                         content, "settings", settings, nullptr));
    g_object_unref(settings);
    g_object_unref(content);
    g_object_unref(web_context);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(&GtkBackend::on_decide_policy), this);
    g_signal_connect(view_, "create", G_CALLBACK(&GtkBackend::on_create), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&GtkBackend::on_web_process_terminated), this);
    g_signal_connect(view_, "context-menu", G_CALLBACK(&GtkBackend::on_context_menu), this);
    g_signal_connect(view_, "script-dialog", G_CALLBACK(&GtkBackend::on_script_dialog), this);

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(window_);
    gtk_window_set_title(window, config.title.c_str());
    gtk_window_set_resizable(window, config.resizable);
    gtk_widget_set_size_request(GTK_WIDGET(view_), config.min_width, config.min_height);
    gtk_window_set_default_size(window, config.width, config.height);
    set_icon(context.default_icon_png);
    bool dark = start.color_scheme == "dark" || (start.color_scheme == "system" && desktop_prefers_dark());
    dark_ = dark;
    paint_background(dark ? config.dark_background : config.background);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    // Each software frame already sits in memory; GTK's back buffer made the X server copy the whole window again.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (software) gtk_widget_set_double_buffered(window_, FALSE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (software) g_signal_connect_after(view_, "draw", G_CALLBACK(&GtkBackend::on_view_drawn), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(&GtkBackend::on_delete), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(&GtkBackend::on_destroy), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(&GtkBackend::on_configure), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(&GtkBackend::on_window_state), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(&GtkBackend::on_key_press), this);
    // Before WebKit's own handlers, so the page and the view's focus order both read the mended key.
    g_signal_connect(view_, "key-press-event", G_CALLBACK(&GtkBackend::on_key_to_page), nullptr);
    g_signal_connect(view_, "key-release-event", G_CALLBACK(&GtkBackend::on_key_to_page), nullptr);
    // After WebKit's own handler: a key reaches it only when the page has left it alone.
    g_signal_connect_after(view_, "key-press-event", G_CALLBACK(&GtkBackend::on_key_left_by_page), nullptr);

    bool visible = true;
    bool placed = false;
    if (remembered) {
      gtk_window_set_default_size(window, std::max(remembered->width, config.min_width),
                                  std::max(remembered->height, config.min_height));
      if (on_some_monitor(*remembered)) {
        gtk_window_move(window, remembered->x, remembered->y);
        placed = true;
      }
      gtk_window_set_decorated(window, remembered->decorated);
      if (remembered->maximized) gtk_window_maximize(window);
      if (remembered->fullscreen) gtk_window_fullscreen(window);
      visible = remembered->visible;
    }
    if (!placed && config.centred) gtk_window_set_position(window, GTK_WIN_POS_CENTER);

    webkit_web_view_load_uri(view_, start_url.c_str());
    gtk_widget_show(GTK_WIDGET(view_));
    if (visible) gtk_widget_show(window_);
  }

  void run_loop() override {
    if (window_) gtk_main();
  }

  void post_to_main(std::function<void()> task) override {
    auto* heap = new std::function<void()>(std::move(task));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  void post_after(std::chrono::milliseconds delay, std::function<void()> task) override {
    auto* heap = new std::function<void()>(std::move(task));
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  void show_save_dialog(const std::optional<std::string>& default_path, const std::string& filter_name,
                        const std::vector<std::string>& extensions, PathCallback done) override {
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        save_title_.c_str(), GTK_WINDOW(window_), GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, filter_name.c_str());
    for (const std::string& ext : extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
    if (default_path && !default_path->empty()) {
      gchar* base = g_path_get_basename(default_path->c_str());
      if (g_path_is_absolute(default_path->c_str())) {
        gchar* folder = g_path_get_dirname(default_path->c_str());
        gtk_file_chooser_set_current_folder(chooser, folder);
        g_free(folder);
      }
      gtk_file_chooser_set_current_name(chooser, base);
      g_free(base);
    }
    run_dialog(dialog, std::move(done));
  }

  void show_folder_dialog(const std::optional<std::string>& default_path, PathCallback done) override {
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        folder_title_.c_str(), GTK_WINDOW(window_), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, FALSE);
    if (default_path && !default_path->empty()) gtk_file_chooser_set_current_folder(chooser, default_path->c_str());
    run_dialog(dialog, std::move(done));
  }

  void set_zoom(double factor) override {
    if (view_) webkit_web_view_set_zoom_level(view_, factor);
  }

  void request_close() override {
    if (window_) gtk_window_close(GTK_WINDOW(window_));
  }

  void destroy_window() override {
    if (window_) gtk_widget_destroy(window_);
  }

  WindowState window_state() override {
    WindowState state = normal_;
    if (state.width <= 0 || state.height <= 0) {
      gtk_window_get_size(GTK_WINDOW(window_), &state.width, &state.height);
      gtk_window_get_position(GTK_WINDOW(window_), &state.x, &state.y);
    }
    state.maximized = maximized_;
    state.fullscreen = fullscreen_;
    state.visible = gtk_widget_get_visible(window_);
    state.decorated = gtk_window_get_decorated(GTK_WINDOW(window_));
    return state;
  }

  void dispatch_page_event(const std::string& name) override {
    if (!view_) return;
    std::string script = "window.dispatchEvent(new CustomEvent(" + json_string(name) + "));";
    webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  void watch_readable(int fd, std::function<void()> ready) override {
    auto* heap = new std::function<void()>(std::move(ready));
    g_unix_fd_add_full(
        G_PRIORITY_DEFAULT, fd, G_IO_IN,
        [](gint, GIOCondition, gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_CONTINUE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  void present_window() override {
    if (window_) gtk_window_present(GTK_WINDOW(window_));
  }

  void reload_page(const std::string& url) override {
    if (view_) webkit_web_view_load_uri(view_, url.c_str());
  }

  void show_message(const std::string& heading, const std::string& text) override {
    if (!window_) return;
    if (view_) {
      gtk_widget_destroy(GTK_WIDGET(view_));
      view_ = nullptr;
    }
    GtkWidget* title = gtk_label_new(nullptr);
    gchar* markup = g_markup_printf_escaped("<span size=\"x-large\" weight=\"bold\">%s</span>", heading.c_str());
    gtk_label_set_markup(GTK_LABEL(title), markup);
    g_free(markup);
    GtkWidget* body = gtk_label_new(text.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(body), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(body), 60);
    gtk_label_set_justify(GTK_LABEL(body), GTK_JUSTIFY_CENTER);
    // The text in the page's own colours, readable on the window's background whatever the desktop's theme.
    GtkCssProvider* css = gtk_css_provider_new();
    std::string rule = std::string("label { color: ") + (dark_ ? "#ececef" : "#1c1c21") + "; }";
    if (gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr)) {
      for (GtkWidget* label : {title, body}) {
        gtk_style_context_add_provider(gtk_widget_get_style_context(label), GTK_STYLE_PROVIDER(css),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
      }
    }
    g_object_unref(css);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
    gtk_container_add(GTK_CONTAINER(box), title);
    gtk_container_add(GTK_CONTAINER(box), body);
    gtk_container_add(GTK_CONTAINER(window_), box);
    gtk_widget_show_all(box);
  }

 private:
  static void open_external(const std::string& url) {
    GError* error = nullptr;
    // GIO hands the URL to the default handler as one argument; no shell is involved.
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) g_clear_error(&error);
  }

  struct DialogCall {
    GtkFileChooserNative* dialog;
    PathCallback done;
  };

  void run_dialog(GtkFileChooserNative* dialog, PathCallback done) {
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    auto* call = new DialogCall{dialog, std::move(done)};
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkNativeDialog* d, gint response, gpointer data) {
                       auto* call = static_cast<DialogCall*>(data);
                       std::optional<std::string> path;
                       if (response == GTK_RESPONSE_ACCEPT) {
                         if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d))) {
                           path = name;
                           g_free(name);
                         }
                       }
                       PathCallback done = std::move(call->done);
                       g_object_unref(call->dialog);
                       delete call;
                       done(path);
                     }),
                     call);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  }

  // The window and the web view show `color` until the page's first frame, so a dark page never starts light.
  void paint_background(const std::string& color) {
    GdkRGBA rgba;
    if (!gdk_rgba_parse(&rgba, color.c_str())) return;
    webkit_web_view_set_background_color(view_, &rgba);
    GtkCssProvider* css = gtk_css_provider_new();
    std::string rule = "window { background-color: " + color + "; }";
    if (gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr)) {
      gtk_style_context_add_provider(gtk_widget_get_style_context(window_), GTK_STYLE_PROVIDER(css),
                                     GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    g_object_unref(css);
  }

  void set_icon(std::string_view png) {
    if (png.empty()) return;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    bool loaded = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr) &&
                  gdk_pixbuf_loader_close(loader, nullptr);
    if (loaded) {
      if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_icon(GTK_WINDOW(window_), icon);
    } else {
      gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
  }

  bool on_some_monitor(const WindowState& state) {
    GdkDisplay* display = gdk_display_get_default();
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
      GdkRectangle area;
      gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
      GdkRectangle rect{state.x, state.y, state.width, state.height};
      if (gdk_rectangle_intersect(&area, &rect, nullptr)) return true;
    }
    return false;
  }

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<GtkBackend*>(data);
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (method != nullptr && g_strcmp0(method, "GET") != 0) return self->on_posted(request, method);
    std::string uri = webkit_uri_scheme_request_get_uri(request);
    std::string base = self->platform_.app_base_url();
    std::optional<ServedAsset> asset;
    if (self->platform_.is_local(uri)) {
      std::string path = uri.substr(base.size() - 1);
      path = path.substr(0, path.find_first_of("?#"));
      asset = self->platform_.serve(path);
    }
    if (!asset) {
      GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", uri.c_str());
      webkit_uri_scheme_request_finish_error(request, error);
      g_error_free(error);
      return;
    }
    auto* body = new std::string(std::move(asset->body));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    std::string type(asset->content_type);
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type.c_str());
    if (!asset->policy.empty()) soup_message_headers_append(headers, "Content-Security-Policy", asset->policy.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
  }

  // A request with a body (the page's save): checked before its body is read, answered once the host has answered.
  void on_posted(WebKitURISchemeRequest* request, const char* method) {
    PostedRequest posted;
    posted.method = method;
    posted.url = webkit_uri_scheme_request_get_uri(request);
    WebKitWebView* from = webkit_uri_scheme_request_get_web_view(request);
    const char* page = from != nullptr ? webkit_web_view_get_uri(from) : nullptr;
    posted.page_url = from == view_ && page != nullptr ? page : "";
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
      if (const char* origin = soup_message_headers_get_one(headers, "Origin")) posted.origin = origin;
      if (const char* key = soup_message_headers_get_one(headers, std::string(kSaveKeyHeader).c_str())) posted.key = key;
    }
    PostedCommand call = platform_.posted_command(posted);
    auto* held = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request));
    auto finish = [held](int status, const std::string& type, std::string body) {
      finish_posted(held, status, type, std::move(body));
      g_object_unref(held);
    };
    if (!call.refused.empty()) return finish(403, "text/plain; charset=utf-8", call.refused);
    std::string refused;
    std::optional<PageText> text = read_body(request, call.command, refused);
    if (!text) return finish(400, "text/plain; charset=utf-8", refused);
    platform_.handle_call(posted.page_url, call.command, std::move(call.args_json), std::move(text), [finish](CommandReply reply) {
      if (reply.ok) finish(200, "application/json", reply.plain ? json_string(reply.text) : std::move(reply.text));
      else finish(500, "text/plain; charset=utf-8", std::move(reply.text));
    });
  }

  // The whole body, read straight into the buffer the host gets; refused past the bridge's own bound on an argument.
  static std::optional<PageText> read_body(WebKitURISchemeRequest* request, const std::string& command,
                                           std::string& refused) {
    auto owned = std::make_shared<std::string>();
    std::size_t step = 1 << 20;
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
      goffset length = soup_message_headers_get_content_length(headers);
      // One more byte than announced, so the end shows in the first read.
      if (length > 0 && static_cast<std::size_t>(length) <= kMaxArgumentBytes) step = static_cast<std::size_t>(length) + 1;
    }
    GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
    GError* error = nullptr;
    bool fits = true;
    while (body != nullptr) {
      std::size_t at = owned->size();
      if (at > kMaxArgumentBytes) {
        fits = false;
        break;
      }
      owned->resize(at + step);
      gsize got = 0;
      bool read = g_input_stream_read_all(body, owned->data() + at, step, &got, nullptr, &error);
      owned->resize(at + got);
      if (!read || got < step) break;
    }
    if (body != nullptr) g_object_unref(body);
    if (error != nullptr) {
      refused = error->message;
      g_error_free(error);
      return std::nullopt;
    }
    if (!fits) {
      refused = "arguments of command `" + command + "` exceed " + std::to_string(kMaxArgumentBytes) + " bytes";
      return std::nullopt;
    }
    std::string_view view = *owned;
    return PageText{std::move(owned), view};
  }

  static void finish_posted(WebKitURISchemeRequest* request, int status, const std::string& type, std::string text) {
    auto* body = new std::string(std::move(text));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, status, nullptr);
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
  }

  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer self_data) {
    auto* self = static_cast<GtkBackend*>(self_data);
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
    const char* current = self->view_ ? webkit_web_view_get_uri(self->view_) : nullptr;
    std::string page_url = current ? current : "";
    std::string command;
    std::string args;
    std::optional<PageText> data;
    std::string refused = "malformed bridge message";
    if (jsc_value_is_array(value)) {
      JSCValue* name = jsc_value_object_get_property_at_index(value, 0);
      JSCValue* json = jsc_value_object_get_property_at_index(value, 1);
      JSCValue* text = jsc_value_object_get_property_at_index(value, 2);
      if (jsc_value_is_string(name) && jsc_value_is_string(json) &&
          (jsc_value_is_undefined(text) || jsc_value_is_string(text))) {
        command = std::string(script_text(name).text);
        // Each UTF-16 unit takes at least one byte, so the length refuses a huge text before it is copied.
        if (string_length(json) > kMaxArgumentBytes || (jsc_value_is_string(text) && string_length(text) > kMaxArgumentBytes)) {
          refused = "arguments of command `" + command + "` exceed " + std::to_string(kMaxArgumentBytes) + " bytes";
        } else {
          refused.clear();
          args = std::string(script_text(json).text);
          if (jsc_value_is_string(text)) data = script_text(text);
        }
      }
      g_object_unref(name);
      g_object_unref(json);
      g_object_unref(text);
    }
    if (!refused.empty()) {
      pending->answer({false, refused});
      return TRUE;
    }
    self->platform_.handle_call(page_url, command, std::move(args), std::move(data),
                                [pending](CommandReply result) {
                                  pending->answer(result);
                                  if (result.recycle) result.recycle(std::move(result.text));
                                });
    return TRUE;
  }

  // A script string's bytes. The engine's UTF-8 stops short at a lone surrogate, which a script string may hold and
  // UTF-8 cannot; it is written as its own three bytes instead, which the host refuses as it refuses a surrogate's
  // escape. Past the first, the rest is taken with lone surrogates replaced: the host's verdict stops at the first.
  static PageText script_text(JSCValue* string) {
    GBytes* bytes = jsc_value_to_string_as_bytes(string);
    gsize size = 0;
    const char* start = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string_view text(start, size);
    std::size_t units = 0;
    for (char c : text) {
      unsigned char byte = static_cast<unsigned char>(c);
      units += ((byte & 0xC0) != 0x80) + (byte >= 0xF0);  // a four-byte character is a pair of units
    }
    if (units >= string_length(string)) {
      return PageText{std::shared_ptr<const void>(bytes, [](const void* b) { g_bytes_unref((GBytes*)b); }), text};
    }
    auto whole = std::make_shared<std::string>(text);
    g_bytes_unref(bytes);
    JSCValue* code = jsc_value_object_invoke_method(string, "charCodeAt", G_TYPE_DOUBLE, double(units), G_TYPE_NONE);
    auto unit = static_cast<unsigned>(jsc_value_to_int32(code)) & 0xFFFF;
    *whole += {char(0xE0 | unit >> 12), char(0x80 | (unit >> 6 & 0x3F)), char(0x80 | (unit & 0x3F))};
    JSCValue* after = jsc_value_object_invoke_method(string, "slice", G_TYPE_DOUBLE, double(units + 1), G_TYPE_NONE);
    JSCValue* replaced = jsc_value_object_invoke_method(after, "toWellFormed", G_TYPE_NONE);
    if (jsc_value_is_string(replaced)) *whole += script_text(replaced).text;
    for (JSCValue* value : {code, after, replaced}) g_object_unref(value);
    return PageText{whole, *whole};
  }

  static double string_length(JSCValue* string) {
    JSCValue* length = jsc_value_object_get_property(string, "length");
    double units = jsc_value_to_double(length);
    g_object_unref(length);
    return units;
  }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data) {
    auto* self = static_cast<GtkBackend*>(data);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      return FALSE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    std::string uri = webkit_uri_request_get_uri(request);
    const char* method = webkit_uri_request_get_http_method(request);
    // The save address and the scheme's other addresses are no pages: the window would leave the application.
    bool own = self->platform_.is_own_page(uri, method != nullptr ? method : "GET") || uri == "about:blank" ||
               uri == "about:srcdoc";
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && own) {
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    // Anything else stays out of this web view; web links go to the desktop's browser.
    webkit_policy_decision_ignore(decision);
    if (uri.starts_with("http://") || uri.starts_with("https://")) open_external(uri);
    return TRUE;
  }

  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto* self = static_cast<GtkBackend*>(data);
    if (!self->window_) return;  // the window is going and takes the page with it
    PageEnd end = reason == WEBKIT_WEB_PROCESS_CRASHED                 ? PageEnd::crashed
                  : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? PageEnd::memory_limit
                                                                       : PageEnd::stopped;
    // Handled at the loop's next turn, outside the web view's own signal.
    self->post_to_main([self, end]() { self->platform_.on_web_process_terminated(end); });
  }

  // WebKit's own entries (reload, back, open in new window, inspect) would lead away from the
  // application; only the editing entries stay, and without any the page's own menu is all there is.
  static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, WebKitHitTestResult*, gpointer) {
    GList* items = g_list_copy(webkit_context_menu_get_items(menu));
    bool kept_any = false;
    for (GList* l = items; l; l = l->next) {
      auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
      if (webkit_context_menu_item_is_separator(item)) continue;
      if (is_editing_action(webkit_context_menu_item_get_stock_action(item))) {
        kept_any = true;
      } else {
        webkit_context_menu_remove(menu, item);
      }
    }
    g_list_free(items);
    if (!kept_any) return TRUE;
    // Drop separators left at the ends or next to each other.
    bool previous_separator = true;
    items = g_list_copy(webkit_context_menu_get_items(menu));
    for (GList* l = items; l; l = l->next) {
      auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
      bool separator = webkit_context_menu_item_is_separator(item);
      if (separator && (previous_separator || !l->next)) {
        webkit_context_menu_remove(menu, item);
      } else {
        previous_separator = separator;
      }
    }
    g_list_free(items);
    return FALSE;
  }

  // The page asks every question itself; alert, confirm and prompt show nothing.
  static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
    auto type = webkit_script_dialog_get_dialog_type(dialog);
    if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
    if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
    return TRUE;
  }

  // Ctrl+Q quits on this desktop; it asks as the close button does, so the page still gets its say.
  static gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
    guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    if (modifiers != GDK_CONTROL_MASK || gdk_keyval_to_lower(event->keyval) != GDK_KEY_q) return FALSE;
    static_cast<GtkBackend*>(data)->request_close();
    return TRUE;
  }

  // X sends Shift+Tab as ISO_Left_Tab, which WebKit hands the page as key "Unidentified"; browsers say Tab with Shift.
  static gboolean on_key_to_page(GtkWidget*, GdkEventKey* event, gpointer) {
    if (event->keyval != GDK_KEY_ISO_Left_Tab) return FALSE;
    event->keyval = GDK_KEY_Tab;
    event->state = static_cast<GdkModifierType>(event->state | GDK_SHIFT_MASK);
    return FALSE;
  }

  // WebKitGTK binds no key to undo or redo; in a text field they are the field's own, as in other browsers.
  static gboolean on_key_left_by_page(GtkWidget* widget, GdkEventKey* event, gpointer) {
    guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    guint key = gdk_keyval_to_lower(event->keyval);
    const char* command = nullptr;
    if (modifiers == GDK_CONTROL_MASK && key == GDK_KEY_z) command = WEBKIT_EDITING_COMMAND_UNDO;
    if ((modifiers == (GDK_CONTROL_MASK | GDK_SHIFT_MASK) && key == GDK_KEY_z) ||
        (modifiers == GDK_CONTROL_MASK && key == GDK_KEY_y)) {
      command = WEBKIT_EDITING_COMMAND_REDO;
    }
    if (!command) return FALSE;
    auto* view = WEBKIT_WEB_VIEW(widget);
    // Pasting is offered exactly while the caret is in editable text; elsewhere an undo would reach into a field
    // the user has left.
    WebKitEditorState* editor = webkit_web_view_get_editor_state(view);
    if (!editor || !webkit_editor_state_is_paste_available(editor)) return FALSE;
    webkit_web_view_execute_editing_command(view, command);
    return TRUE;
  }

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    return static_cast<GtkBackend*>(data)->platform_.on_close_requested() ? TRUE : FALSE;
  }

  static void on_destroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<GtkBackend*>(data);
    self->window_ = nullptr;
    self->view_ = nullptr;
    if (gtk_main_level() > 0) gtk_main_quit();
  }

  static gboolean on_configure(GtkWidget* widget, GdkEventConfigure*, gpointer data) {
    auto* self = static_cast<GtkBackend*>(data);
    GdkWindow* gdk_window = gtk_widget_get_window(widget);
    auto state = gdk_window ? gdk_window_get_state(gdk_window) : GdkWindowState(0);
    // Only the un-maximised placement is remembered; the state flags may arrive after the resize.
    bool normal = !(state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN));
    if (normal && !self->maximized_ && !self->fullscreen_) {
      gtk_window_get_size(GTK_WINDOW(widget), &self->normal_.width, &self->normal_.height);
      gtk_window_get_position(GTK_WINDOW(widget), &self->normal_.x, &self->normal_.y);
    }
    return FALSE;
  }

  // Each software frame reaches the X server through cairo's shared-memory pool, which cairo frees as soon as it is
  // empty and the server has caught up (between frames, and at once when the page's cursor image changes), so a
  // frame mapped a fresh segment of tens of MB on both sides: 15-30 ms more per frame, the drop's included. An image
  // as large as a frame, never drawn and so never in memory, keeps the pool open.
  static gboolean on_view_drawn(GtkWidget* widget, cairo_t*, gpointer data) {
    auto* self = static_cast<GtkBackend*>(data);
    GdkWindow* window = gtk_widget_get_window(widget);
    // By name: GDK's X11 header defines words that clash with the JSON reader's.
    if (!window || g_strcmp0(G_OBJECT_TYPE_NAME(gtk_widget_get_display(widget)), "GdkX11Display") != 0) return FALSE;
    const int scale = gtk_widget_get_scale_factor(widget);
    const int width = gtk_widget_get_allocated_width(widget) * scale;
    const int height = gtk_widget_get_allocated_height(widget) * scale;
    if (width <= self->upload_hold_width_ && height <= self->upload_hold_height_) return FALSE;
    cairo_surface_t* hold = gdk_window_create_similar_image_surface(window, CAIRO_FORMAT_ARGB32, width, height, 1);
    if (self->upload_hold_) cairo_surface_destroy(self->upload_hold_);
    self->upload_hold_ = hold;
    self->upload_hold_width_ = width;
    self->upload_hold_height_ = height;
    return FALSE;
  }

  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* self = static_cast<GtkBackend*>(data);
    self->maximized_ = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
    self->fullscreen_ = event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
    return FALSE;
  }

  Platform& platform_;
  std::string scheme_;
  std::string save_title_;
  std::string folder_title_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WindowState normal_{0, 0, 0, 0, false, false, true, true};
  bool maximized_ = false;
  bool fullscreen_ = false;
  bool dark_ = false;
  cairo_surface_t* upload_hold_ = nullptr;
  int upload_hold_width_ = 0;
  int upload_hold_height_ = 0;
};

}  // namespace

void prepare_process(char** argv) {
  // Without a GPU, Skia's GL painting runs on the software rasteriser and compiles a shader on the first use of each
  // kind of drawing: the first dialog of a session took seconds to show. Painting on the CPU halves that and costs
  // nothing elsewhere. Set before the web process starts, which inherits it; a value the user set is kept.
  if (!has_gpu_render_node()) g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
  // WebKit's own allocator hands a large block's pages back as soon as it is freed, so every save of a large workspace
  // faults its multi-megabyte copies into fresh memory, in this process and in the web process (about half of a save's
  // cost); the system allocator keeps them for the next save. WebKit reads the switch as its libraries load, before
  // main, so the program starts itself once more with it set; a value the user set is kept.
  if (g_getenv("Malloc") != nullptr) return;
  // Started by its own file name, so the process keeps its name.
  const std::string self = own_file();
  if (self.empty()) return;
  g_setenv("Malloc", "1", TRUE);
  execv(self.c_str(), argv);
  // Where the program cannot be started again it runs on as it is.
}

std::unique_ptr<Backend> make_backend(Platform& platform) { return std::make_unique<GtkBackend>(platform); }

}  // namespace vestrand::platform
