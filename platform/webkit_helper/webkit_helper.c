/* The WebKitGTK helper. The runtime starts it with one end of a socket as
 * file descriptor 3 and drives its views by lines of tab-separated fields
 * (a tab, a newline and a backslash inside a field are written \t, \n and
 * \\). Each view is a WebKitWebView inside a GtkPlug, which the runtime
 * embeds through XEmbed.
 *
 * From the runtime:
 *   pagescript TEXT             the script that trusted pages start with
 *   proxy URL                   the proxy every view's requests go through
 *   create ID WIDTH HEIGHT ONSCREEN FOLDER...   a view; FOLDERs hold trusted pages
 *   load ID URL | back ID | forward ID | reload ID | close ID
 *   script ID TEXT              runs script text in the main frame
 *   find ID TEXT FORWARD NEXT   an empty text stops finding
 *   edit ID COMMAND             Cut Copy Paste Undo Redo SelectAll
 *   resize ID WIDTH HEIGHT
 *   dialogreply ID DIALOG OK
 *   mouse ID move|leave X Y FLAGS | mouse ID down|up X Y FLAGS BUTTON CLICKS
 *   mouse ID wheel X Y FLAGS DX DY | key ID TYPE FLAGS CODE CHARACTER UNMODIFIED
 *   focus ID IN                 input to an offscreen view, in the engine's
 *                               event flags, buttons and key event types
 * To the runtime:
 *   plug ID XID | title ID TEXT | uri ID URL
 *   loading ID LOADING CANBACK CANFORWARD
 *   scheme ID PAGEURL URL       a "tessel:" or "tesselmessage:" request (cancelled here)
 *   message ID PAGEURL JSON     a call on the page's `tessel` object
 *   popup ID URL | dialog ID DIALOG KIND TEXT
 *   drag ID PATH...             files dragged over the page
 *   paint ID WIDTH HEIGHT X Y W H PIXELS   an offscreen view's changed rectangle
 *
 * Only a page of a trusted folder gets the page script, and its messages
 * are forwarded only while it is the view's page and only when they carry
 * the view's key, which the script holds in the top frame alone (the
 * message handler is there in every frame, a framed remote page's too);
 * the runtime checks the page's address again. The custom schemes are
 * local ones, which remote pages cannot load. Pages loaded from files may
 * not read other files (the WebKit settings for that stay off). */
#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

typedef struct {
    int id;
    GtkWidget *plug;      /* onscreen */
    GtkWidget *offscreen; /* offscreen */
    cairo_region_t *damage;
    guint flushing;
    int paintedWidth, paintedHeight;
    WebKitWebView *web;
    WebKitUserContentManager *content;
    GPtrArray *folders; /* char *, real paths */
    gboolean scripted;
    char key[33]; /* the page script's secret, hex */
} View;

static GHashTable *views;    /* id -> View */
static GHashTable *dialogs;  /* dialog id -> WebKitScriptDialog */
static int nextDialog = 1;
static char *pageScript;
static GIOChannel *channel;
static const int kChannel = 3;
static GString *pending;

/* --- the line protocol --- */

static void appendField(GString *line, const char *text) {
    for (const char *p = text ? text : ""; *p; ++p) {
        if (*p == '\t') g_string_append(line, "\\t");
        else if (*p == '\n') g_string_append(line, "\\n");
        else if (*p == '\\') g_string_append(line, "\\\\");
        else g_string_append_c(line, *p);
    }
}

static void writeAll(const char *bytes, gsize length) {
    for (gsize done = 0; done < length;) {
        ssize_t w = write(kChannel, bytes + done, length - done);
        if (w <= 0) break;
        done += (gsize)w;
    }
}

static void sendLine(const char *first, ...) {
    GString *line = g_string_new(NULL);
    va_list ap;
    va_start(ap, first);
    for (const char *f = first; f; f = va_arg(ap, const char *)) {
        if (line->len) g_string_append_c(line, '\t');
        appendField(line, f);
    }
    va_end(ap);
    g_string_append_c(line, '\n');
    writeAll(line->str, line->len);
    g_string_free(line, TRUE);
}

static char **splitFields(const char *line) {
    GPtrArray *out = g_ptr_array_new();
    GString *f = g_string_new(NULL);
    for (const char *p = line;; ++p) {
        if (*p == '\t' || *p == 0) {
            g_ptr_array_add(out, g_string_free(f, FALSE));
            if (*p == 0) break;
            f = g_string_new(NULL);
        } else if (*p == '\\' && p[1]) {
            ++p;
            g_string_append_c(f, *p == 't' ? '\t' : *p == 'n' ? '\n' : *p);
        } else {
            g_string_append_c(f, *p);
        }
    }
    g_ptr_array_add(out, NULL);
    return (char **)g_ptr_array_free(out, FALSE);
}

static char *idText(int id) { return g_strdup_printf("%d", id); }

/* --- trust --- */

static gboolean trusted(View *v, const char *uri) {
    if (!uri || g_ascii_strncasecmp(uri, "file:", 5) != 0) return FALSE;
    char *path = g_filename_from_uri(uri, NULL, NULL);
    if (!path) return FALSE;
    char real[PATH_MAX];
    gboolean ok = FALSE;
    if (realpath(path, real)) {
        char *folder = g_path_get_dirname(real);
        for (guint i = 0; i < v->folders->len && !ok; ++i) ok = strcmp(folder, g_ptr_array_index(v->folders, i)) == 0;
        g_free(folder);
    }
    g_free(path);
    return ok;
}

/* A secret no page can guess: from the system's random source, or from
 * GLib's generator where that cannot be read. */
static void makeKey(char key[33]) {
    unsigned char bytes[16];
    FILE *random = fopen("/dev/urandom", "rb");
    size_t got = random ? fread(bytes, 1, sizeof bytes, random) : 0;
    if (random) fclose(random);
    for (size_t i = got; i < sizeof bytes; ++i) bytes[i] = (unsigned char)g_random_int_range(0, 256);
    for (size_t i = 0; i < sizeof bytes; ++i) snprintf(key + 2 * i, 3, "%02x", bytes[i]);
}

/* The page script with the view's key in its place. */
static char *keyedScript(View *v) {
    GString *s = g_string_new(pageScript);
    g_string_replace(s, "@PAGEKEY@", v->key, 1);
    return g_string_free(s, FALSE);
}

/* The page script for the page about to load when it is trusted, none
 * otherwise. */
static void scriptFor(View *v, const char *uri) {
    gboolean want = pageScript && trusted(v, uri);
    if (want == v->scripted) return;
    webkit_user_content_manager_remove_all_scripts(v->content);
    if (want) {
        char *text = keyedScript(v);
        WebKitUserScript *s = webkit_user_script_new(text, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
        webkit_user_content_manager_add_script(v->content, s);
        webkit_user_script_unref(s);
        g_free(text);
    }
    v->scripted = want;
}

static gboolean isOurScheme(const char *uri) {
    return uri && (g_str_has_prefix(uri, "tessel:") || g_str_has_prefix(uri, "tesselmessage:"));
}

static View *viewOfWeb(WebKitWebView *web) {
    GHashTableIter it;
    gpointer key, value;
    g_hash_table_iter_init(&it, views);
    while (g_hash_table_iter_next(&it, &key, &value))
        if (((View *)value)->web == web) return value;
    return NULL;
}

/* --- the view's signals --- */

static void sendScheme(View *v, const char *uri) {
    char *id = idText(v->id);
    sendLine("scheme", id, webkit_web_view_get_uri(v->web), uri, NULL);
    g_free(id);
}

static void onSchemeRequest(WebKitURISchemeRequest *request, gpointer data) {
    (void)data;
    View *v = viewOfWeb(webkit_uri_scheme_request_get_web_view(request));
    if (v) sendScheme(v, webkit_uri_scheme_request_get_uri(request));
    GError *e = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "cancelled");
    webkit_uri_scheme_request_finish_error(request, e);
    g_error_free(e);
}

static gboolean onDecidePolicy(WebKitWebView *web, WebKitPolicyDecision *decision, WebKitPolicyDecisionType type,
                               gpointer data) {
    View *v = data;
    (void)web;
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction *action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char *uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (isOurScheme(uri)) {
        sendScheme(v, uri);
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        char *id = idText(v->id);
        sendLine("popup", id, uri, NULL);
        g_free(id);
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    scriptFor(v, uri);
    return FALSE;
}

static GtkWidget *onCreate(WebKitWebView *web, WebKitNavigationAction *action, gpointer data) {
    (void)web;
    View *v = data;
    char *id = idText(v->id);
    sendLine("popup", id, webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)), NULL);
    g_free(id);
    return NULL;
}

static void onTitle(WebKitWebView *web, GParamSpec *p, gpointer data) {
    (void)p;
    View *v = data;
    char *id = idText(v->id);
    sendLine("title", id, webkit_web_view_get_title(web), NULL);
    g_free(id);
}

static void onUri(WebKitWebView *web, GParamSpec *p, gpointer data) {
    (void)p;
    View *v = data;
    char *id = idText(v->id);
    sendLine("uri", id, webkit_web_view_get_uri(web), NULL);
    g_free(id);
}

static void onLoadChanged(WebKitWebView *web, WebKitLoadEvent event, gpointer data) {
    View *v = data;
    char *id = idText(v->id);
    sendLine("loading", id, event == WEBKIT_LOAD_FINISHED ? "0" : "1", webkit_web_view_can_go_back(web) ? "1" : "0",
             webkit_web_view_can_go_forward(web) ? "1" : "0", NULL);
    g_free(id);
}

/* Files dragged over the page: their paths, before the view takes the
 * drag's data itself. A drag of no files says nothing. */
static void onDragData(GtkWidget *w, GdkDragContext *c, gint x, gint y, GtkSelectionData *data, guint info,
                       guint time, gpointer user) {
    (void)w;
    (void)c;
    (void)x;
    (void)y;
    (void)info;
    (void)time;
    View *v = user;
    char **uris = gtk_selection_data_get_uris(data);
    if (!uris) return;
    GString *line = g_string_new("drag\t");
    g_string_append_printf(line, "%d", v->id);
    int files = 0;
    for (char **u = uris; *u; ++u) {
        char *path = g_filename_from_uri(*u, NULL, NULL);
        if (!path) continue;
        g_string_append_c(line, '\t');
        appendField(line, path);
        g_free(path);
        ++files;
    }
    g_string_append_c(line, '\n');
    if (files) writeAll(line->str, line->len);
    g_string_free(line, TRUE);
    g_strfreev(uris);
}

/* The message's text when it is an object {key, message} with the view's
 * key; NULL otherwise. */
static char *keyedMessage(View *v, JSCValue *value) {
    if (!jsc_value_is_object(value)) return NULL;
    JSCValue *key = jsc_value_object_get_property(value, "key");
    JSCValue *message = jsc_value_object_get_property(value, "message");
    char *text = NULL;
    if (jsc_value_is_string(key) && jsc_value_is_string(message)) {
        char *k = jsc_value_to_string(key);
        if (!strcmp(k, v->key)) text = jsc_value_to_string(message);
        g_free(k);
    }
    g_object_unref(key);
    g_object_unref(message);
    return text;
}

static void onMessage(WebKitUserContentManager *m, WebKitJavascriptResult *result, gpointer data) {
    (void)m;
    View *v = data;
    const char *page = webkit_web_view_get_uri(v->web);
    if (!trusted(v, page)) return;
    char *text = keyedMessage(v, webkit_javascript_result_get_js_value(result));
    if (!text) return;
    char *id = idText(v->id);
    sendLine("message", id, page, text, NULL);
    g_free(id);
    g_free(text);
}

static gboolean onScriptDialog(WebKitWebView *web, WebKitScriptDialog *dialog, gpointer data) {
    (void)web;
    View *v = data;
    WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
    int d = nextDialog++;
    g_hash_table_insert(dialogs, GINT_TO_POINTER(d), webkit_script_dialog_ref(dialog));
    char *id = idText(v->id), *did = idText(d);
    sendLine("dialog", id, did, type == WEBKIT_SCRIPT_DIALOG_ALERT ? "alert" : "confirm",
             webkit_script_dialog_get_message(dialog), NULL);
    g_free(id);
    g_free(did);
    return TRUE;
}

/* --- offscreen views --- */

/* The changed rectangles since the last flush, as pixels; a new size sends
 * the whole picture. */
static gboolean flushPaint(gpointer data) {
    View *v = data;
    v->flushing = 0;
    cairo_surface_t *window = gtk_offscreen_window_get_surface(GTK_OFFSCREEN_WINDOW(v->offscreen));
    const int width = gtk_widget_get_allocated_width(v->offscreen), height = gtk_widget_get_allocated_height(v->offscreen);
    if (!window || width <= 0 || height <= 0) return G_SOURCE_REMOVE;
    cairo_surface_t *image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t *cr = cairo_create(image);
    cairo_set_source_surface(cr, window, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(image);
    cairo_rectangle_int_t all = {0, 0, width, height};
    if (width != v->paintedWidth || height != v->paintedHeight) {
        cairo_region_destroy(v->damage);
        v->damage = cairo_region_create_rectangle(&all);
        v->paintedWidth = width;
        v->paintedHeight = height;
    }
    cairo_region_intersect_rectangle(v->damage, &all);
    const unsigned char *data0 = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    char *id = idText(v->id), *w = idText(width), *h = idText(height);
    for (int i = 0, n = cairo_region_num_rectangles(v->damage); i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(v->damage, i, &r);
        if (r.width <= 0 || r.height <= 0) continue;
        guchar *rows = g_malloc((gsize)r.width * (gsize)r.height * 4);
        for (int row = 0; row < r.height; ++row)
            memcpy(rows + (gsize)row * (gsize)r.width * 4, data0 + (gsize)(r.y + row) * (gsize)stride + (gsize)r.x * 4,
                   (gsize)r.width * 4);
        char *text = g_base64_encode(rows, (gsize)r.width * (gsize)r.height * 4);
        char *x = idText(r.x), *y = idText(r.y), *rw = idText(r.width), *rh = idText(r.height);
        sendLine("paint", id, w, h, x, y, rw, rh, text, NULL);
        g_free(x);
        g_free(y);
        g_free(rw);
        g_free(rh);
        g_free(text);
        g_free(rows);
    }
    g_free(id);
    g_free(w);
    g_free(h);
    cairo_region_destroy(v->damage);
    v->damage = cairo_region_create();
    cairo_surface_destroy(image);
    return G_SOURCE_REMOVE;
}

/* Damage gathers for a thirtieth of a second before it is sent. */
static gboolean onDamage(GtkWidget *w, GdkEventExpose *e, gpointer data) {
    (void)w;
    View *v = data;
    cairo_region_union_rectangle(v->damage, &e->area);
    if (!v->flushing) v->flushing = g_timeout_add(33, flushPaint, v);
    return FALSE;
}

/* The engine's event flags as GDK's modifier state. */
static GdkModifierType stateOf(int flags) {
    GdkModifierType s = 0;
    if (flags & 1) s |= GDK_LOCK_MASK;
    if (flags & 2) s |= GDK_SHIFT_MASK;
    if (flags & 4) s |= GDK_CONTROL_MASK;
    if (flags & 8) s |= GDK_MOD1_MASK;
    if (flags & 16) s |= GDK_BUTTON1_MASK;
    if (flags & 32) s |= GDK_BUTTON2_MASK;
    if (flags & 64) s |= GDK_BUTTON3_MASK;
    return s;
}

static GdkSeat *seat(void) { return gdk_display_get_default_seat(gdk_display_get_default()); }

/* Hands the view an event made for its own window. Straight to the view:
 * the main loop's handling would ask the X server about a pointer in a
 * window that has none there. */
static void deliver(View *v, GdkEvent *e, GdkDevice *device) {
    GdkWindow *window = gtk_widget_get_window(GTK_WIDGET(v->web));
    if (!window || !device) {
        gdk_event_free(e);
        return;
    }
    e->any.window = g_object_ref(window);
    e->any.send_event = TRUE;
    gdk_event_set_device(e, device);
    gtk_widget_event(GTK_WIDGET(v->web), e);
    gdk_event_free(e);
}

static void mouse(View *v, char **f, int n) {
    if (n < 6) return;
    const char *kind = f[2];
    const double x = atof(f[3]), y = atof(f[4]);
    const GdkModifierType state = stateOf(atoi(f[5]));
    GdkDevice *pointer = gdk_seat_get_pointer(seat());
    GdkEvent *e = NULL;
    if (!strcmp(kind, "move")) {
        e = gdk_event_new(GDK_MOTION_NOTIFY);
        e->motion.x = e->motion.x_root = x;
        e->motion.y = e->motion.y_root = y;
        e->motion.state = state;
        e->motion.time = GDK_CURRENT_TIME;
    } else if (!strcmp(kind, "leave")) {
        e = gdk_event_new(GDK_LEAVE_NOTIFY);
        e->crossing.x = e->crossing.x_root = x;
        e->crossing.y = e->crossing.y_root = y;
        e->crossing.state = state;
        e->crossing.mode = GDK_CROSSING_NORMAL;
        e->crossing.detail = GDK_NOTIFY_ANCESTOR;
        e->crossing.time = GDK_CURRENT_TIME;
    } else if ((!strcmp(kind, "down") || !strcmp(kind, "up")) && n > 6) {
        static const guint buttons[] = {1, 2, 3}; /* engine: left, middle, right */
        const int b = atoi(f[6]);
        if (b < 0 || b > 2) return;
        e = gdk_event_new(!strcmp(kind, "down") ? GDK_BUTTON_PRESS : GDK_BUTTON_RELEASE);
        e->button.x = e->button.x_root = x;
        e->button.y = e->button.y_root = y;
        e->button.state = state;
        e->button.button = buttons[b];
        e->button.time = GDK_CURRENT_TIME;
    } else if (!strcmp(kind, "wheel") && n > 7) {
        const int dx = atoi(f[6]), dy = atoi(f[7]);
        if (!dx && !dy) return;
        e = gdk_event_new(GDK_SCROLL);
        e->scroll.x = e->scroll.x_root = x;
        e->scroll.y = e->scroll.y_root = y;
        e->scroll.state = state;
        e->scroll.direction = dy > 0 ? GDK_SCROLL_UP : dy < 0 ? GDK_SCROLL_DOWN : dx > 0 ? GDK_SCROLL_LEFT : GDK_SCROLL_RIGHT;
        e->scroll.time = GDK_CURRENT_TIME;
    }
    if (e) deliver(v, e, pointer);
}

/* The key's GDK value: its character when it has one, else the runtime's
 * code, whose special keys hold the low byte of their X key symbol. */
static guint keyvalOf(int code, int character) {
    if (character >= 32 && character != 127) return gdk_unicode_to_keyval((guint32)character);
    if (code & 0x10000000) return 0xff00 | (guint)(code & 0xff);
    if (code == 8 || code == 9 || code == 13 || code == 27) return 0xff00 | (guint)code;
    if (code == 127) return GDK_KEY_Delete;
    return gdk_unicode_to_keyval((guint32)code);
}

static void key(View *v, char **f, int n) {
    if (n < 6) return;
    const int type = atoi(f[2]);
    if (type == 3) return; /* a key press gives its character itself */
    const guint keyval = keyvalOf(atoi(f[4]), atoi(f[5]));
    GdkEvent *e = gdk_event_new(type == 2 ? GDK_KEY_RELEASE : GDK_KEY_PRESS);
    e->key.keyval = keyval;
    e->key.state = stateOf(atoi(f[3]));
    e->key.time = GDK_CURRENT_TIME;
    GdkKeymapKey *keys = NULL;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &count) &&
        count > 0)
        e->key.hardware_keycode = (guint16)keys[0].keycode;
    g_free(keys);
    gunichar c = gdk_keyval_to_unicode(keyval);
    char text[8] = {0};
    if (c >= 32) g_unichar_to_utf8(c, text);
    e->key.string = g_strdup(text);
    e->key.length = (gint)strlen(text);
    deliver(v, e, gdk_seat_get_keyboard(seat()));
}

/* Focus goes to the view itself: the offscreen window's own focus handling
 * would ask the X server about a window it does not have. */
static void focus(View *v, gboolean in) {
    if (in) gtk_widget_grab_focus(GTK_WIDGET(v->web));
    GdkEvent *e = gdk_event_new(GDK_FOCUS_CHANGE);
    e->focus_change.in = in ? 1 : 0;
    deliver(v, e, gdk_seat_get_keyboard(seat()));
}

/* An offscreen view has no place on the screen for the engine's menu. */
static gboolean onContextMenu(WebKitWebView *web, WebKitContextMenu *menu, GdkEvent *event, WebKitHitTestResult *hit,
                              gpointer data) {
    (void)web;
    (void)menu;
    (void)event;
    (void)hit;
    (void)data;
    return TRUE;
}

/* The view shows no tooltips of its own. */
static gboolean onTooltip(GtkWidget *w, gint x, gint y, gboolean keyboard, GtkTooltip *tooltip, gpointer data) {
    (void)x;
    (void)y;
    (void)keyboard;
    (void)tooltip;
    (void)data;
    g_signal_stop_emission_by_name(w, "query-tooltip");
    return FALSE;
}

/* --- the runtime's commands --- */

static View *viewOf(const char *id) { return id ? g_hash_table_lookup(views, GINT_TO_POINTER(atoi(id))) : NULL; }

static void freeView(gpointer p) {
    View *v = p;
    if (v->flushing) g_source_remove(v->flushing);
    if (v->damage) cairo_region_destroy(v->damage);
    if (v->plug) gtk_widget_destroy(v->plug);
    if (v->offscreen) gtk_widget_destroy(v->offscreen);
    g_object_unref(v->content);
    g_ptr_array_free(v->folders, TRUE);
    g_free(v);
}

static void create(char **f, int n) {
    if (n < 5) return;
    View *v = g_new0(View, 1);
    v->id = atoi(f[1]);
    makeKey(v->key);
    v->folders = g_ptr_array_new_with_free_func(g_free);
    for (int i = 5; i < n; ++i) {
        char real[PATH_MAX];
        if (realpath(f[i], real)) g_ptr_array_add(v->folders, g_strdup(real));
    }
    v->content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler(v->content, "tessel");
    g_signal_connect(v->content, "script-message-received::tessel", G_CALLBACK(onMessage), v);
    v->web = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(v->content));
    WebKitSettings *s = webkit_web_view_get_settings(v->web);
    webkit_settings_set_allow_file_access_from_file_urls(s, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(s, FALSE);
    webkit_settings_set_enable_media_stream(s, TRUE);
    g_signal_connect(v->web, "decide-policy", G_CALLBACK(onDecidePolicy), v);
    g_signal_connect(v->web, "create", G_CALLBACK(onCreate), v);
    g_signal_connect(v->web, "notify::title", G_CALLBACK(onTitle), v);
    g_signal_connect(v->web, "notify::uri", G_CALLBACK(onUri), v);
    g_signal_connect(v->web, "load-changed", G_CALLBACK(onLoadChanged), v);
    g_signal_connect(v->web, "script-dialog", G_CALLBACK(onScriptDialog), v);
    g_signal_connect(v->web, "drag-data-received", G_CALLBACK(onDragData), v);
    g_signal_connect(v->web, "query-tooltip", G_CALLBACK(onTooltip), NULL);
    gtk_widget_set_size_request(GTK_WIDGET(v->web), atoi(f[2]), atoi(f[3]));
    g_hash_table_insert(views, GINT_TO_POINTER(v->id), v);
    if (strcmp(f[4], "1")) {
        v->damage = cairo_region_create();
        v->offscreen = gtk_offscreen_window_new();
        gtk_container_add(GTK_CONTAINER(v->offscreen), GTK_WIDGET(v->web));
        g_signal_connect(v->offscreen, "damage-event", G_CALLBACK(onDamage), v);
        g_signal_connect(v->web, "context-menu", G_CALLBACK(onContextMenu), NULL);
        gtk_widget_show_all(v->offscreen);
        return;
    }
    v->plug = gtk_plug_new(0);
    gtk_container_add(GTK_CONTAINER(v->plug), GTK_WIDGET(v->web));
    gtk_widget_show_all(v->plug);
    char *xid = g_strdup_printf("%lu", (unsigned long)gtk_plug_get_id(GTK_PLUG(v->plug)));
    sendLine("plug", f[1], xid, NULL);
    g_free(xid);
}

static void command(char **f, int n) {
    const char *c = f[0];
    View *v = n > 1 ? viewOf(f[1]) : NULL;
    if (!strcmp(c, "pagescript") && n > 1) {
        g_free(pageScript);
        pageScript = g_strdup(f[1]);
    } else if (!strcmp(c, "proxy") && n > 1) {
        WebKitNetworkProxySettings *p = webkit_network_proxy_settings_new(f[1], NULL);
        webkit_website_data_manager_set_network_proxy_settings(
            webkit_web_context_get_website_data_manager(webkit_web_context_get_default()),
            WEBKIT_NETWORK_PROXY_MODE_CUSTOM, p);
        webkit_network_proxy_settings_free(p);
    } else if (!strcmp(c, "create")) {
        create(f, n);
    } else if (!v) {
        return;
    } else if (!strcmp(c, "load") && n > 2) {
        scriptFor(v, f[2]);
        webkit_web_view_load_uri(v->web, f[2]);
    } else if (!strcmp(c, "back")) {
        webkit_web_view_go_back(v->web);
    } else if (!strcmp(c, "forward")) {
        webkit_web_view_go_forward(v->web);
    } else if (!strcmp(c, "reload")) {
        webkit_web_view_reload(v->web);
    } else if (!strcmp(c, "close")) {
        g_hash_table_remove(views, GINT_TO_POINTER(v->id));
    } else if (!strcmp(c, "script") && n > 2) {
        webkit_web_view_evaluate_javascript(v->web, f[2], -1, NULL, NULL, NULL, NULL, NULL);
    } else if (!strcmp(c, "find") && n > 4) {
        WebKitFindController *fc = webkit_web_view_get_find_controller(v->web);
        if (!*f[2]) {
            webkit_find_controller_search_finish(fc);
        } else if (!strcmp(f[4], "1") && webkit_find_controller_get_search_text(fc) &&
                   !strcmp(webkit_find_controller_get_search_text(fc), f[2])) {
            if (!strcmp(f[3], "1")) webkit_find_controller_search_next(fc);
            else webkit_find_controller_search_previous(fc);
        } else {
            guint32 options = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
            if (strcmp(f[3], "1")) options |= WEBKIT_FIND_OPTIONS_BACKWARDS;
            webkit_find_controller_search(fc, f[2], options, G_MAXUINT);
        }
    } else if (!strcmp(c, "edit") && n > 2) {
        static const struct {
            const char *name, *command;
        } commands[] = {{"Cut", WEBKIT_EDITING_COMMAND_CUT},       {"Copy", WEBKIT_EDITING_COMMAND_COPY},
                        {"Paste", WEBKIT_EDITING_COMMAND_PASTE},   {"Undo", WEBKIT_EDITING_COMMAND_UNDO},
                        {"Redo", WEBKIT_EDITING_COMMAND_REDO},     {"SelectAll", WEBKIT_EDITING_COMMAND_SELECT_ALL}};
        for (size_t i = 0; i < G_N_ELEMENTS(commands); ++i)
            if (!strcmp(f[2], commands[i].name)) webkit_web_view_execute_editing_command(v->web, commands[i].command);
    } else if (!strcmp(c, "resize") && n > 3) {
        gtk_widget_set_size_request(GTK_WIDGET(v->web), atoi(f[2]), atoi(f[3]));
        if (v->offscreen) gtk_window_resize(GTK_WINDOW(v->offscreen), atoi(f[2]), atoi(f[3]));
    } else if (v->offscreen && !strcmp(c, "mouse")) {
        mouse(v, f, n);
    } else if (v->offscreen && !strcmp(c, "key")) {
        key(v, f, n);
    } else if (v->offscreen && !strcmp(c, "focus") && n > 2) {
        focus(v, !strcmp(f[2], "1"));
    } else if (!strcmp(c, "dialogreply") && n > 3) {
        gpointer key = GINT_TO_POINTER(atoi(f[2]));
        WebKitScriptDialog *d = g_hash_table_lookup(dialogs, key);
        if (!d) return;
        if (webkit_script_dialog_get_dialog_type(d) == WEBKIT_SCRIPT_DIALOG_CONFIRM)
            webkit_script_dialog_confirm_set_confirmed(d, !strcmp(f[3], "1"));
        webkit_script_dialog_close(d);
        g_hash_table_remove(dialogs, key);
    }
}

static gboolean onInput(GIOChannel *source, GIOCondition condition, gpointer data) {
    (void)data;
    (void)source;
    if (condition & G_IO_IN) {
        gchar buf[65536];
        ssize_t got = read(kChannel, buf, sizeof buf);
        if (got > 0) g_string_append_len(pending, buf, got);
        char *nl;
        while ((nl = memchr(pending->str, '\n', pending->len))) {
            *nl = 0;
            char **f = splitFields(pending->str);
            command(f, (int)g_strv_length(f));
            g_strfreev(f);
            g_string_erase(pending, 0, nl - pending->str + 1);
        }
        if (got <= 0) {
            gtk_main_quit();
            return FALSE;
        }
    }
    if (condition & (G_IO_HUP | G_IO_ERR)) {
        gtk_main_quit();
        return FALSE;
    }
    return TRUE;
}

int main(int argc, char **argv) {
    if (!gtk_init_check(&argc, &argv)) {
        fprintf(stderr, "tessel-webhelper: no display\n");
        return 1;
    }
    views = g_hash_table_new_full(NULL, NULL, NULL, freeView);
    dialogs = g_hash_table_new_full(NULL, NULL, NULL, (GDestroyNotify)webkit_script_dialog_unref);
    pending = g_string_new(NULL);
    WebKitWebContext *context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "tessel", onSchemeRequest, NULL, NULL);
    webkit_web_context_register_uri_scheme(context, "tesselmessage", onSchemeRequest, NULL, NULL);
    WebKitSecurityManager *security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_local(security, "tessel");
    webkit_security_manager_register_uri_scheme_as_local(security, "tesselmessage");
    channel = g_io_channel_unix_new(kChannel);
    g_io_add_watch(channel, G_IO_IN | G_IO_HUP | G_IO_ERR, onInput, NULL);
    sendLine("ready", NULL);
    gtk_main();
    g_hash_table_destroy(views);
    return 0;
}
