/*
 * Provides the GTK desktop clipboard, an in-memory clipboard, the switch between them that scripts
 * use, and the UTF-8 to Shift-JIS fallback. The GTK clipboard converts texts between Shift-JIS and
 * the desktop's UTF-8, and pictures between 0xAARRGGBB words and RGBA pixbufs. All of its calls
 * but ReplacePictureWithText ask GTK directly and do nothing until GtkReady.
 * ReplacePictureWithText instead queues its work on the default main context, which is why it may
 * be called from any thread. The memory clipboard holds either a text or a picture, never both,
 * under a mutex.
 */
#include "platform/clipboard.h"

#include "platform/gtk_form.h"
#include "platform/sjis.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>

namespace vel {
namespace {

TClipboard* installed = nullptr; // main thread only

// Null until GTK is ready, and each method below then returns nothing.
GtkClipboard* GtkBoard() { return GtkReady() ? gtk_clipboard_get(GDK_SELECTION_CLIPBOARD) : nullptr; }

class TGtkClipboard final : public TClipboard {
public:
  void ReplacePictureWithText(std::string_view text) override {
    // Without either display variable, nothing is queued.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return;
    // The text is converted here and owned by this heap copy, which the destroy notify deletes
    // after OnMain has run; a text that does not convert gives an empty string.
    auto* utf8 = new std::string(SjisToUtf8(text).value_or(std::string()));
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, &TGtkClipboard::OnMain, utf8,
                               [](gpointer data) { delete static_cast<std::string*>(data); });
  }

  void SetText(std::string_view text) override {
    GtkClipboard* board = GtkBoard();
    if (!board) return;
    const std::string utf8 = ToUtf8(text);
    gtk_clipboard_set_text(board, utf8.c_str(), static_cast<gint>(utf8.size()));
    // gtk_clipboard_store asks a clipboard manager to keep the data once the program exits.
    gtk_clipboard_store(board);
  }

  std::optional<std::string> Text() override {
    GtkClipboard* board = GtkBoard();
    if (!board) return std::nullopt;
    gchar* utf8 = gtk_clipboard_wait_for_text(board);
    if (!utf8) return std::nullopt;
    std::string text = SjisOrQuestionMarks(utf8);
    g_free(utf8);
    return text;
  }

  void SetPicture(const TClipboardPicture& picture) override {
    GtkClipboard* board = GtkBoard();
    if (!board || picture.width <= 0 || picture.height <= 0) return;
    // The pixbuf's rowstride may exceed width * 4, so rows are addressed by the stride.
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, picture.width, picture.height);
    if (!pixbuf) return;
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    guchar* bytes = gdk_pixbuf_get_pixels(pixbuf);
    for (int32_t y = 0; y < picture.height; ++y) {
      guchar* row = bytes + size_t(y) * size_t(stride);
      for (int32_t x = 0; x < picture.width; ++x) {
        const uint32_t argb = picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
        // Each 0xAARRGGBB word becomes the bytes R, G, B, A: 0x80FF0000 gives 255, 0, 0, 128.
        row[x * 4 + 0] = static_cast<guchar>(argb >> 16);
        row[x * 4 + 1] = static_cast<guchar>(argb >> 8);
        row[x * 4 + 2] = static_cast<guchar>(argb);
        row[x * 4 + 3] = static_cast<guchar>(argb >> 24);
      }
    }
    gtk_clipboard_set_image(board, pixbuf);
    gtk_clipboard_store(board);
    g_object_unref(pixbuf);
  }

  std::optional<TClipboardPicture> Picture() override {
    GtkClipboard* board = GtkBoard();
    if (!board) return std::nullopt;
    GdkPixbuf* pixbuf = gtk_clipboard_wait_for_image(board);
    if (!pixbuf) return std::nullopt;
    TClipboardPicture picture;
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    // Only 8-bit pixbufs with three or more channels are read; any other pixbuf leaves the picture
    // empty.
    if (gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 && channels >= 3) {
      picture.width = gdk_pixbuf_get_width(pixbuf);
      picture.height = gdk_pixbuf_get_height(pixbuf);
      picture.pixels.resize(size_t(picture.width) * size_t(picture.height));
      const int stride = gdk_pixbuf_get_rowstride(pixbuf);
      const guchar* bytes = gdk_pixbuf_read_pixels(pixbuf);
      for (int32_t y = 0; y < picture.height; ++y) {
        const guchar* row = bytes + size_t(y) * size_t(stride);
        for (int32_t x = 0; x < picture.width; ++x) {
          // Pixels step by the channel count, and a pixbuf without alpha reads as alpha 255.
          const guchar* p = row + x * channels;
          const uint32_t a = alpha ? p[3] : 255;
          picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)] =
              a << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
        }
      }
    }
    g_object_unref(pixbuf);
    // An unreadable format or a zero-sized image reports no picture.
    if (picture.pixels.empty()) return std::nullopt;
    return picture;
  }

  ClipboardContent Content() override {
    GtkClipboard* board = GtkBoard();
    if (!board) return ClipboardContent::None;
    // A picture is tested before text, so a clipboard offering both reports Picture.
    if (gtk_clipboard_wait_is_image_available(board)) return ClipboardContent::Picture;
    if (gtk_clipboard_wait_is_text_available(board)) return ClipboardContent::Text;
    return ClipboardContent::None;
  }

private:
  static gboolean OnMain(gpointer data) {
    // GTK is initialised once, on the main context, the first time this runs; if that fails, every
    // later call does nothing.
    static const bool ready = gtk_init_check(nullptr, nullptr) == TRUE;
    if (!ready) return G_SOURCE_REMOVE;
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    // Text is set only while the clipboard still holds an image, so text placed there in the
    // meantime is not overwritten.
    if (gtk_clipboard_wait_is_image_available(clipboard)) {
      const auto* text = static_cast<const std::string*>(data);
      gtk_clipboard_set_text(clipboard, text->c_str(), static_cast<gint>(text->size()));
    }
    return G_SOURCE_REMOVE;
  }
};

} // namespace

TClipboard& DesktopClipboard() {
  static TGtkClipboard clipboard;
  return clipboard;
}

// Unlike SetText, this does nothing unless a picture is held.
void TMemoryClipboard::ReplacePictureWithText(std::string_view text) {
  std::lock_guard lock(mutex_);
  if (!picture_) return;
  picture_.reset();
  text_ = std::string(text);
}

void TMemoryClipboard::SetText(std::string_view text) {
  std::lock_guard lock(mutex_);
  picture_.reset();
  text_ = std::string(text);
}

std::optional<std::string> TMemoryClipboard::Text() {
  std::lock_guard lock(mutex_);
  return text_;
}

void TMemoryClipboard::SetPicture(const TClipboardPicture& picture) {
  std::lock_guard lock(mutex_);
  text_.reset();
  picture_ = picture;
}

std::optional<TClipboardPicture> TMemoryClipboard::Picture() {
  std::lock_guard lock(mutex_);
  return picture_;
}

ClipboardContent TMemoryClipboard::Content() {
  std::lock_guard lock(mutex_);
  return picture_ ? ClipboardContent::Picture : text_ ? ClipboardContent::Text : ClipboardContent::None;
}

// installed is a raw pointer and is not owned here.
TClipboard& ScriptClipboard() { return installed ? *installed : DesktopClipboard(); }

void SetScriptClipboard(TClipboard* clipboard) { installed = clipboard; }

std::string SjisOrQuestionMarks(std::string_view utf8) {
  // The whole string is converted when possible; otherwise each UTF-8 sequence is converted on its
  // own.
  if (auto whole = Utf8ToSjis(utf8)) return *whole;
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The length comes from the lead byte: below 0x80 one byte, from 0xC0 two, from 0xE0 three,
    // from 0xF0 four; a stray continuation byte counts as one.
    size_t size = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // Held to the bytes left, so for "a" followed by a final lone 0xE3 the size of 3 drops to 1
    // and that byte converts alone or becomes "?".
    size = std::min(size, utf8.size() - i);
    const std::optional<std::string> ch = Utf8ToSjis(utf8.substr(i, size));
    out += ch ? *ch : "?";
    i += size;
  }
  return out;
}

} // namespace vel
