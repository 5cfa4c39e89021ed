// Loaded by WebKit into the web process. The web process runs on the system allocator (see prepare_process), whose
// heap keeps the space of freed blocks resident until it is trimmed, and nothing in WebKit trims it on that
// allocator: each round of typing or each dialog left tens of MB more. Every 30 s the freed pages go back, at low
// priority so that a trim waits for the page's pending work.
//
// The system's requests to end reach the web process as well as the program: Ctrl+C in a terminal signals the whole
// process group, a shut-down every process of the session. The page must live until the program has had it store
// the field being typed in; the web process ends with the program's connection to it in any case.
#include <malloc.h>
#include <signal.h>
#include <webkit2/webkit-web-extension.h>

static gboolean trim_heap(gpointer unused) {
  (void)unused;
  malloc_trim(0);
  return G_SOURCE_CONTINUE;
}

G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  (void)extension;
  signal(SIGTERM, SIG_IGN);
  signal(SIGHUP, SIG_IGN);
  signal(SIGINT, SIG_IGN);
  g_timeout_add_seconds_full(G_PRIORITY_LOW, 30, trim_heap, NULL, NULL);
}
