// The floor for the release-to-screen figures: a bare WebKitGTK web view as large as the program's window, showing an
// inline page whose box follows a pressed pointer and, on release, settles on a grid, loses its lift and turns colour.
//   bare_view [--host] [--whole]
// With --host the view is set up as the program sets up its own without a GPU (painting on the CPU, damage-only
// compositing, no GTK back buffer, the system allocator). With --whole the release also changes the whole page, as a
// drop that moves lanes and the cards below them does. The window's title is "Bare view <x>,<y>": where the box's
// top left corner now lies in the page.
#include <gtk/gtk.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

static const char page[] =
    "<!doctype html><html><head><style>"
    "html,body{margin:0;height:100%;background:#f4f1ea;overflow:hidden}"
    "#box{position:absolute;left:0;top:0;width:220px;height:140px;border-radius:16px;background:#ffd966;"
    "border:1px solid #b59b4c;box-shadow:0 2px 6px #0000000f;cursor:grab}"
    "#box.lifted{box-shadow:0 18px 36px #27273026;cursor:grabbing}"
    "#box.other{background:#9fc5e8}"
    "body.whole.other{background:#ece8f4}"
    "#grid{position:absolute;inset:0;background-image:linear-gradient(90deg,#d8d2e4 1px,transparent 1px),"
    "linear-gradient(#e4dfec 1px,transparent 1px);background-size:40px 40px}"
    "</style></head><body><div id=grid></div><div id=box></div><script>"
    "const whole = location.hash === '#whole';"
    "const box = document.getElementById('box');"
    "let x = 600, y = 400, drag = null;"
    "const place = (left, top) => { box.style.transform = `translate(${left}px, ${top}px)` };"
    "const tell = () => { document.title = `${x},${y}` };"
    "place(x, y); tell();"
    "box.addEventListener('pointerdown', (e) => {"
    "  drag = { sx: e.clientX, sy: e.clientY }; box.setPointerCapture(e.pointerId); box.classList.add('lifted') });"
    "box.addEventListener('pointermove', (e) => { if (drag) place(x + e.clientX - drag.sx, y + e.clientY - drag.sy) });"
    "box.addEventListener('pointerup', (e) => {"
    "  if (!drag) return;"
    "  x = Math.round((x + e.clientX - drag.sx) / 20) * 20; y = Math.round((y + e.clientY - drag.sy) / 20) * 20;"
    "  drag = null; place(x, y); box.classList.remove('lifted'); box.classList.toggle('other');"
    "  if (whole) document.body.classList.toggle('other'), document.body.classList.add('whole'); tell() });"
    "</script></body></html>";

static void enable_feature(WebKitSettings* settings, const char* identifier) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (g_strcmp0(webkit_feature_get_identifier(feature), identifier) == 0)
      webkit_settings_set_feature_enabled(settings, feature, TRUE);
  }
  webkit_feature_list_unref(features);
}

static void on_title(WebKitWebView* view, GParamSpec* spec, GtkWindow* window) {
  (void)spec;
  gchar* title = g_strdup_printf("Bare view %s", webkit_web_view_get_title(view));
  gtk_window_set_title(window, title);
  g_free(title);
}

int main(int argc, char** argv) {
  gboolean host = FALSE, whole = FALSE;
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--host") == 0) host = TRUE;
    if (strcmp(argv[i], "--whole") == 0) whole = TRUE;
  }
  // WebKit reads its allocator switch as its libraries load: the process starts itself again with it set.
  if (host && !getenv("Malloc")) {
    setenv("Malloc", "1", 1);
    execv("/proc/self/exe", argv);
  }
  if (host) setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", 0);
  gtk_init(&argc, &argv);
  WebKitSettings* settings = webkit_settings_new();
  if (host) enable_feature(settings, "UseDamagingInformationForCompositing");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare view");
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 940);
  GtkWidget* view = g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings, NULL);
  g_object_unref(settings);
  gtk_container_add(GTK_CONTAINER(window), view);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  if (host) gtk_widget_set_double_buffered(window, FALSE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title), window);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page, whole ? "about:blank#whole" : "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
