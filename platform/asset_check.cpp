#include "asset_check.h"

#include <SOIL/SOIL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

static int refuse(char* why, int why_size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(why, why_size, format, args);
    va_end(args);
    return 0;
}

static unsigned u16(const unsigned char* p) { return p[0] | p[1] << 8; }
static uint32_t u32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
static void put32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = v >> (8 * i) & 255;
}
static uint32_t be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// Reads a whole asset file, refusing anything but a non-empty regular file
// under the size cap. O_NONBLOCK keeps a FIFO in the file's place from
// blocking the open.
static int read_asset(const char* file, std::vector<unsigned char>& data, char* why, int why_size)
{
    int fd = open(file, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return refuse(why, why_size, "cannot open: %s", strerror(errno));
    struct stat st;
    int ok = 0;
    if (fstat(fd, &st) != 0) refuse(why, why_size, "cannot stat: %s", strerror(errno));
    else if (!S_ISREG(st.st_mode)) refuse(why, why_size, "not a regular file");
    else if (st.st_size == 0) refuse(why, why_size, "empty file");
    else if (size_t(st.st_size) > max_asset_bytes)
        refuse(why, why_size, "file of %lld bytes is larger than the %zu-byte limit",
               (long long)st.st_size, max_asset_bytes);
    else {
        data.resize(size_t(st.st_size));
        size_t got = 0;
        while (got < data.size()) {
            ssize_t n = read(fd, data.data() + got, data.size() - got);
            if (n <= 0) break;
            got += size_t(n);
        }
        if (got == data.size()) ok = 1;
        else refuse(why, why_size, "read %zu of %zu bytes", got, data.size());
    }
    close(fd);
    return ok;
}

static int image_size_ok(long w, long h, char* why, int why_size)
{
    if (w < 1 || h < 1 || w > max_image_side || h > max_image_side || w * h > max_image_pixels)
        return refuse(why, why_size, "picture of %ld x %ld pixels (1 to %d a side, at most %ld pixels)",
                      w, h, max_image_side, max_image_pixels);
    return 1;
}

// BMP as Allegro reads it: 14-byte file header, 40-byte info header, then
// (offset - 54) / 4 palette entries into a 256-entry palette, then the rows
// bottom-up, each padded to 4 bytes.
int check_bmp_data(const unsigned char* d, size_t size, char* why, int why_size)
{
    if (size < 2 || d[0] != 'B' || d[1] != 'M') return refuse(why, why_size, "not a BMP file (no \"BM\" signature)");
    if (size < 54) return refuse(why, why_size, "BMP header truncated (%zu bytes)", size);
    uint32_t offset = u32(d + 10), info_size = u32(d + 14);
    if (info_size != 40) return refuse(why, why_size, "BMP info header of %u bytes (only 40 is read)", info_size);
    long w = int32_t(u32(d + 18)), h = int32_t(u32(d + 22));
    unsigned planes = u16(d + 26), bits = u16(d + 28);
    uint32_t compression = u32(d + 30);
    if (planes != 1) return refuse(why, why_size, "BMP with %u planes", planes);
    if (compression != 0) return refuse(why, why_size, "compressed BMP (compression %u)", compression);
    if (bits != 8 && bits != 24 && bits != 32) return refuse(why, why_size, "BMP of %u bits a pixel (8, 24 or 32 only)", bits);
    if (h < 0) return refuse(why, why_size, "top-down BMP (negative height)");
    if (!image_size_ok(w, h, why, why_size)) return 0;
    if (offset < 54 || (offset - 54) % 4 != 0 || (offset - 54) / 4 > 256)
        return refuse(why, why_size, "BMP pixel data offset %u is not 54 plus a palette of at most 256 entries", offset);
    uint64_t row = (uint64_t(w) * bits + 31) / 32 * 4;
    if (offset + row * h > size)
        return refuse(why, why_size, "BMP pixel data truncated (%llu bytes needed, %zu present)",
                      (unsigned long long)(offset + row * h), size);
    return 1;
}

// TGA as SOIL reads it: 18-byte header, the image ID, then the pixels.
int check_tga_data(const unsigned char* d, size_t size, char* why, int why_size)
{
    if (size < 18) return refuse(why, why_size, "TGA header truncated (%zu bytes)", size);
    unsigned id_length = d[0], colour_map = d[1], type = d[2], bits = d[16];
    if (colour_map != 0) return refuse(why, why_size, "TGA with a colour map");
    if (type != 2 && type != 3) return refuse(why, why_size, "TGA of image type %u (uncompressed true-colour or grey only)", type);
    if ((type == 2 && bits != 24 && bits != 32) || (type == 3 && bits != 8))
        return refuse(why, why_size, "TGA of %u bits a pixel (24 or 32 true-colour, 8 grey)", bits);
    long w = u16(d + 12), h = u16(d + 14);
    if (!image_size_ok(w, h, why, why_size)) return 0;
    uint64_t need = 18 + id_length + uint64_t(w) * h * (bits / 8);
    if (need > size) return refuse(why, why_size, "TGA pixel data truncated (%llu bytes needed, %zu present)",
                                   (unsigned long long)need, size);
    return 1;
}

static bool printable(unsigned char c) { return c >= 32 && c < 127; }

// A chunk name as it stands in the file: printable ASCII as it is, any
// other byte (and the quote and backslash) as \xNN.
static const char* chunk_name(const unsigned char* p, char (&out)[17])
{
    char* o = out;
    for (int i = 0; i < 4; ++i)
        if (printable(p[i]) && p[i] != '"' && p[i] != '\\') *o++ = char(p[i]);
        else o += snprintf(o, 5, "\\x%02x", p[i]);
    *o = 0;
    return out;
}

// Where the parts Allegro needs lie in a WAV: the bodies of the format chunk
// and of the data chunk, and how many bytes of samples play.
struct wav_layout {
    size_t fmt, data;
    uint32_t data_length;
};

// Four printable ASCII characters, as every chunk name is.
static bool names_a_chunk(const unsigned char* p)
{
    return std::all_of(p, p + 4, printable);
}

static bool is_data(const unsigned char* chunk) { return memcmp(chunk, "data", 4) == 0; }

// A whole chunk header at `at` whose body lies within the file; the first
// data chunk may run past the end (writers that cannot seek back leave a
// placeholder length).
static bool whole_chunk_at(const unsigned char* d, size_t size, size_t at, bool data_seen)
{
    if (size - at < 8) return false;
    return u32(d + at + 4) <= size - at - 8 || (!data_seen && is_data(d + at));
}

// Whether a named whole chunk, or the end of the file, is found at `at`.
static bool chunk_found_at(const unsigned char* d, size_t size, size_t at, bool data_seen)
{
    if (at >= size) return at == size;
    return whole_chunk_at(d, size, at, data_seen) && names_a_chunk(d + at);
}

// How well the bytes at `at` read as the next chunk: 0 not at all, 1 as a
// chunk that leads nowhere, 2 as the end of the file, as the data (what
// follows it is ignored) or as a chunk followed, with or without its pad
// byte, by another chunk or the end.
static int chunk_fit_at(const unsigned char* d, size_t size, size_t at, bool data_seen)
{
    if (!chunk_found_at(d, size, at, data_seen)) return 0;
    if (at == size || is_data(d + at)) return 2;
    const uint32_t length = u32(d + at + 4);
    const size_t end = at + 8 + length;
    return chunk_found_at(d, size, end, data_seen) || (length % 2 && chunk_found_at(d, size, end + 1, data_seen)) ? 2 : 1;
}

// The PCM sub-format of an extensible format chunk, as its 16 bytes stand.
static const unsigned char pcm_sub_format[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71};

// Checks a format chunk's body; 1 when it is PCM Allegro can play.
static int check_wav_format(const unsigned char* body, uint32_t length, char* why, int why_size)
{
    if (length < 16) return refuse(why, why_size, "WAV format chunk of %u bytes", length);
    unsigned tag = u16(body), channels = u16(body + 2), bits = u16(body + 14);
    uint32_t rate = u32(body + 4), byte_rate = u32(body + 8);
    unsigned block_align = u16(body + 12);
    const bool extensible = tag == 0xfffe;
    if (extensible) {
        if (length < 40) return refuse(why, why_size, "WAV extensible format chunk of %u bytes (40 needed)", length);
        if (u16(body + 16) < 22)
            return refuse(why, why_size, "WAV extensible format chunk with %u bytes of extension (22 needed)",
                          u16(body + 16));
        const unsigned char* g = body + 24;
        if (memcmp(g, pcm_sub_format, 16) != 0)
            return refuse(why, why_size,
                          "WAV of sub-format %08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x (PCM only)",
                          u32(g), u16(g + 4), u16(g + 6), g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
    } else if (tag != 1) {
        return refuse(why, why_size, "WAV not PCM (format %u)", tag);
    }
    if (channels != 1 && channels != 2) return refuse(why, why_size, "WAV with %u channels", channels);
    if (bits != 8 && bits != 16) return refuse(why, why_size, "WAV of %u bits a sample", bits);
    if (rate < 8000 || rate > 48000) return refuse(why, why_size, "WAV at %u Hz (8000 to 48000 only)", rate);
    if (block_align != channels * bits / 8 || byte_rate != rate * block_align)
        return refuse(why, why_size, "WAV block alignment %u or byte rate %u inconsistent", block_align, byte_rate);
    if (extensible && u16(body + 18) != bits)
        return refuse(why, why_size, "WAV of %u valid bits in %u-bit samples", u16(body + 18), bits);
    return 1;
}

// WAV as RIFF lays it out: "RIFF", length, "WAVE", then chunks one after
// another, each odd-length one followed by a pad byte of any value. The
// samples are the first "data" chunk with the "fmt " before it; what follows
// the data can change nothing that plays, so bytes there that form no chunk
// (a tag that a tagger appended) are ignored. Before the data a named chunk
// must be whole. Some writers leave out a pad byte: the chunk in its place is
// taken only where the padded layout reads as no chunk, or as one that leads
// nowhere while this one leads on.
static int parse_wav(const unsigned char* d, size_t size, wav_layout& w, char* why, int why_size)
{
    if (size < 12 || memcmp(d, "RIFF", 4) != 0 || memcmp(d + 8, "WAVE", 4) != 0)
        return refuse(why, why_size, "not a WAV file (no RIFF/WAVE header)");
    int fmt_chunks = 0, data_chunks = 0;
    unsigned block_align = 0;
    size_t at = 12;
    while (size - at >= 4) {
        const unsigned char* chunk = d + at;
        char name[17];
        if (!whole_chunk_at(d, size, at, data_chunks > 0)) {
            if (data_chunks) break;
            if (size - at < 8) return refuse(why, why_size, "WAV chunk header truncated at byte %zu", at);
            return refuse(why, why_size, "WAV chunk \"%s\" of %u bytes at byte %zu overruns the file",
                          chunk_name(chunk, name), u32(chunk + 4), at);
        }
        const unsigned char* body = chunk + 8;
        uint32_t length = u32(chunk + 4);
        if (memcmp(chunk, "fmt ", 4) == 0 && data_chunks == 0) {
            if (++fmt_chunks > 1) return refuse(why, why_size, "WAV with more than one format chunk");
            if (!check_wav_format(body, length, why, why_size)) return 0;
            block_align = u16(body + 12);
            w.fmt = at + 8;
        } else if (is_data(chunk)) {
            if (++data_chunks > 1) return refuse(why, why_size, "WAV with more than one data chunk");
            if (fmt_chunks == 0) return refuse(why, why_size, "WAV data before its format chunk");
            // A writer that cannot seek back leaves a length that runs past
            // the end, or both lengths as they stand before any sample (the
            // RIFF ending at this header, or 0 where the writer knew no
            // length at all; the data empty): the whole frames up to the end
            // play.
            const uint32_t riff_length = u32(d + 4);
            const bool streamed = length > size - at - 8 || (length == 0 && (riff_length == at || riff_length == 0));
            if (streamed) length = uint32_t((size - at - 8) / block_align * block_align);
            if (length == 0) return refuse(why, why_size, "WAV data chunk holds no samples");
            if (length % block_align != 0)
                return refuse(why, why_size, "WAV data of %u bytes is not a whole number of %u-byte frames", length, block_align);
            w.data = at + 8;
            w.data_length = length;
            if (streamed) break;
        }
        size_t next = at + 8 + length;
        // A pad byte may hold any value, so the next chunk is looked for
        // after it first. Where a writer left the pad out, the bytes there
        // are a name's last three and a length's first, which can read as a
        // chunk that leads nowhere; the chunk at once after the body wins
        // only by reading better. A zero byte is a pad even where no chunk
        // follows (no name starts with one), so what stands after it is named.
        const bool seen = data_chunks > 0;
        if (length % 2) {
            const int padded = chunk_fit_at(d, size, next + 1, seen), unpadded = chunk_fit_at(d, size, next, seen);
            if (padded >= unpadded && (padded > 0 || d[next] == 0)) next += 1;
            else if (unpadded == 0) {
                if (seen) break;
                return refuse(why, why_size,
                              "WAV chunk \"%s\" of %u bytes at byte %zu is followed by no chunk, with or without a pad byte",
                              chunk_name(chunk, name), length, at);
            }
        }
        at = next;
    }
    if (data_chunks == 0) return refuse(why, why_size, "WAV without a data chunk");
    return 1;
}

int check_wav_data(const unsigned char* d, size_t size, char* why, int why_size)
{
    wav_layout w;
    return parse_wav(d, size, w, why, why_size);
}

// One MPEG audio frame header: its length in bytes, or 0 when it is none.
struct mpeg_frame {
    unsigned version, layer, rate, mono, length;
};

static int parse_mpeg_header(const unsigned char* p, mpeg_frame& f)
{
    static const unsigned short kbps[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const unsigned rates[3] = {44100, 48000, 32000};
    uint32_t h = be32(p);
    unsigned version = h >> 19 & 3, layer_bits = h >> 17 & 3, bitrate = h >> 12 & 15, rate = h >> 10 & 3;
    if ((h >> 21) != 0x7ff || version == 1 || layer_bits == 0 || bitrate == 0 || bitrate == 15 || rate == 3) return 0;
    f.version = version;           // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    f.layer = 4 - layer_bits;      // 1, 2 or 3
    f.rate = rates[rate] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    f.mono = (h >> 6 & 3) == 3;
    unsigned padding = h >> 9 & 1;
    unsigned bps = kbps[version == 3 ? 0 : 1][f.layer - 1][bitrate] * 1000;
    if (f.layer == 1) f.length = (12 * bps / f.rate + padding) * 4;
    else if (f.layer == 3 && version != 3) f.length = 72 * bps / f.rate + padding;
    else f.length = 144 * bps / f.rate + padding;
    return 1;
}

// An optional ID3v2 tag, then this many MPEG audio frames one right after
// another, all of the same version, layer, rate and channel count.
static const int mp3_frames_checked = 4;

// The frame count promised by an encoder tag ("Xing", or "Info" as lame
// writes it) in a layer III first frame, when it states one: the tag follows
// the header, its CRC and the side information; flag bit 0 of its 4
// big-endian flags says that a big-endian frame count comes next.
static bool tag_frame_count(const unsigned char* frame, const mpeg_frame& f, uint32_t& count)
{
    if (f.layer != 3) return false;
    const size_t crc = (frame[1] & 1) ? 0 : 2;
    const size_t side_info = f.version == 3 ? (f.mono ? 17 : 32) : (f.mono ? 9 : 17);
    const size_t at = 4 + crc + side_info;
    if (at + 12 > f.length) return false;
    const unsigned char* tag = frame + at;
    if (memcmp(tag, "Xing", 4) != 0 && memcmp(tag, "Info", 4) != 0) return false;
    if (!(be32(tag + 4) & 1)) return false;
    count = be32(tag + 8);
    return true;
}

// The shortest frame of the first frame's version, layer and rate: bit rate
// index 1, padding bit clear (rate and private bits kept).
static unsigned shortest_frame_length(const unsigned char* frame)
{
    const unsigned char lowest[4] = {frame[0], frame[1], (unsigned char)((frame[2] & 0x0d) | 0x10), frame[3]};
    mpeg_frame f = {};
    parse_mpeg_header(lowest, f);
    return f.length;
}

int check_mp3_data(const unsigned char* d, size_t size, char* why, int why_size)
{
    size_t at = 0;
    if (size >= 10 && memcmp(d, "ID3", 3) == 0) {
        if (d[3] < 2 || d[3] > 4 || d[4] == 0xff || ((d[6] | d[7] | d[8] | d[9]) & 0x80))
            return refuse(why, why_size, "malformed ID3v2 tag header");
        size_t tag = 10 + (size_t(d[6]) << 21 | d[7] << 14 | d[8] << 7 | d[9]);
        if (d[3] == 4 && (d[5] & 0x10)) tag += 10;  // footer
        if (tag >= size) return refuse(why, why_size, "ID3v2 tag of %zu bytes overruns the file", tag);
        at = tag;
    }
    const size_t first_at = at;
    mpeg_frame first = {}, f = {};
    for (int i = 0; i < mp3_frames_checked; ++i) {
        if (size - at < 4 || !parse_mpeg_header(d + at, f))
            return refuse(why, why_size, "no MPEG audio frame at byte %zu", at);
        if (i == 0) first = f;
        if (f.version != first.version || f.layer != first.layer || f.rate != first.rate || f.mono != first.mono)
            return refuse(why, why_size, "MPEG audio frame at byte %zu inconsistent with the first", at);
        if (f.length > size - at) return refuse(why, why_size, "MPEG audio frame at byte %zu truncated", at);
        at += f.length;
    }
    // libmpg123 trusts a tag's count and, when it resamples, steps through
    // every frame promised before the first sample: a count that the bytes
    // after the tag's frame cannot hold must not reach it.
    uint32_t promised = 0;
    if (tag_frame_count(d + first_at, first, promised)) {
        const size_t after = size - first_at - first.length, fit = after / shortest_frame_length(d + first_at);
        if (promised > fit)
            return refuse(why, why_size,
                          "truncated: its encoder tag promises %u frames, more than the %zu bytes after the "
                          "tag's frame can hold (%zu at most)",
                          promised, after, fit);
    }
    return 1;
}

// Allegro's grabber looks for the top-left corner of a box: three border
// pixels (colour 255, or yellow in true colour) around a non-border one; it
// finds a glyph exactly when such a corner exists somewhere.
int has_glyph_box(BITMAP* bmp)
{
    int depth = bitmap_color_depth(bmp);
    int border = depth == 8 ? 255 : makecol_depth(depth, 255, 255, 0);
    for (int y = 0; y < bmp->h; ++y)
        for (int x = 0; x < bmp->w; ++x)
            if (getpixel(bmp, x, y) == border && getpixel(bmp, x + 1, y) == border &&
                getpixel(bmp, x, y + 1) == border && getpixel(bmp, x + 1, y + 1) != border)
                return 1;
    return 0;
}

// Allegro reads from memory through a packfile of our own.
struct memory_file {
    const unsigned char* data;
    size_t size, at;
};

static int memory_fclose(void*) { return 0; }
static int memory_getc(void* u)
{
    memory_file* m = static_cast<memory_file*>(u);
    return m->at < m->size ? m->data[m->at++] : EOF;
}
static int memory_ungetc(int c, void* u)
{
    memory_file* m = static_cast<memory_file*>(u);
    if (m->at == 0) return EOF;
    --m->at;
    return c;
}
static long memory_fread(void* p, long n, void* u)
{
    memory_file* m = static_cast<memory_file*>(u);
    size_t count = n < 0 ? 0 : size_t(n) < m->size - m->at ? size_t(n) : m->size - m->at;
    memcpy(p, m->data + m->at, count);
    m->at += count;
    return long(count);
}
static int memory_putc(int, void*) { return EOF; }
static long memory_fwrite(const void*, long, void*) { return 0; }
static int memory_fseek(void* u, int offset)
{
    memory_file* m = static_cast<memory_file*>(u);
    if (offset < 0 || size_t(offset) > m->size - m->at) return -1;
    m->at += size_t(offset);
    return 0;
}
static int memory_feof(void* u)
{
    memory_file* m = static_cast<memory_file*>(u);
    return m->at >= m->size;
}
static int memory_ferror(void*) { return 0; }

static const PACKFILE_VTABLE memory_vtable = {memory_fclose, memory_getc,  memory_ungetc,
                                              memory_fread,  memory_putc,  memory_fwrite,
                                              memory_fseek,  memory_feof,  memory_ferror};

BITMAP* bmp_from_memory(const unsigned char* data, size_t size, RGB* pal)
{
    memory_file m = {data, size, 0};
    PACKFILE* f = pack_fopen_vtable(&memory_vtable, &m);
    if (!f) return nullptr;
    BITMAP* bmp = load_bmp_pf(f, pal);
    pack_fclose(f);
    return bmp;
}

// Allegro's reader knows no pad bytes (it misreads every chunk after an odd
// one), so it is shown only the 44-byte header of the plain form and the
// samples. These start at byte 44 or later, after a whole format chunk, so
// they move down in place.
SAMPLE* wav_from_memory(std::vector<unsigned char>& wav)
{
    wav_layout w;
    char why[200];
    if (!parse_wav(wav.data(), wav.size(), w, why, sizeof why)) return nullptr;
    unsigned char header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16};
    memcpy(header + 20, wav.data() + w.fmt, 16);
    header[20] = 1;  // plain PCM, also for an extensible one
    header[21] = 0;
    memcpy(header + 36, "data", 4);
    put32(header + 4, 36 + w.data_length);
    put32(header + 40, w.data_length);
    memmove(wav.data() + sizeof header, wav.data() + w.data, w.data_length);
    memcpy(wav.data(), header, sizeof header);
    wav.resize(sizeof header + w.data_length);
    memory_file m = {wav.data(), wav.size(), 0};
    PACKFILE* f = pack_fopen_vtable(&memory_vtable, &m);
    if (!f) return nullptr;
    SAMPLE* s = load_wav_pf(f);
    pack_fclose(f);
    return s;
}

typedef int (*data_check)(const unsigned char*, size_t, char*, int);

// Reads and checks a file; on failure prints the one line naming it.
static int read_checked(const char* file, data_check check, std::vector<unsigned char>& data)
{
    char why[200];
    if (read_asset(file, data, why, sizeof why) && check(data.data(), data.size(), why, sizeof why)) return 1;
    fprintf(stderr, "%s: %s\n", file, why);
    return 0;
}

static void* report_null(void* p, const char* file, const char* what)
{
    if (!p) fprintf(stderr, "%s: %s\n", file, what);
    return p;
}

BITMAP* checked_load_bmp(const char* file, RGB* pal)
{
    std::vector<unsigned char> data;
    if (!read_checked(file, check_bmp_data, data)) return nullptr;
    return static_cast<BITMAP*>(report_null(bmp_from_memory(data.data(), data.size(), pal), file,
                                            "Allegro could not read the BMP"));
}

SAMPLE* checked_load_wav(const char* file)
{
    std::vector<unsigned char> data;
    if (!read_checked(file, check_wav_data, data)) return nullptr;
    return static_cast<SAMPLE*>(report_null(wav_from_memory(data), file,
                                            "Allegro could not read the WAV"));
}

// What load_bitmap_font does for a BMP (load it keeping a paletted one at 8
// bits, so that its font is monochrome and drawn in the colour asked for;
// grab the font; free the bitmap), with the glyph-box check before grabbing.
FONT* font_from_memory(const unsigned char* data, size_t size, RGB* pal, const char** why)
{
    int conversion = get_color_conversion();
    set_color_conversion(COLORCONV_MOST | COLORCONV_KEEP_TRANS);
    BITMAP* bmp = bmp_from_memory(data, size, pal);
    set_color_conversion(conversion);
    *why = "Allegro could not read the BMP";
    if (!bmp) return nullptr;
    FONT* f = nullptr;
    if (!has_glyph_box(bmp)) *why = "font bitmap without a glyph box";
    else if (!(f = grab_font_from_bitmap(bmp))) *why = "Allegro could not grab a font";
    destroy_bitmap(bmp);
    return f;
}

FONT* checked_load_bitmap_font(const char* file, RGB* pal, void*)
{
    std::vector<unsigned char> data;
    if (!read_checked(file, check_bmp_data, data)) return nullptr;
    const char* why;
    FONT* f = font_from_memory(data.data(), data.size(), pal, &why);
    if (!f) fprintf(stderr, "%s: %s\n", file, why);
    return f;
}

GLuint checked_load_texture(const char* file, int force_channels, unsigned int reuse_texture_id,
                            unsigned int flags)
{
    std::vector<unsigned char> data;
    if (!read_checked(file, check_tga_data, data)) return 0;
    GLuint texture = SOIL_load_OGL_texture_from_memory(data.data(), int(data.size()), force_channels,
                                                       reuse_texture_id, flags);
    if (!texture) fprintf(stderr, "%s: SOIL could not make a texture: %s\n", file, SOIL_last_result());
    return texture;
}

int check_mp3_file(const char* file, char* why, int why_size)
{
    std::vector<unsigned char> data;
    return read_asset(file, data, why, why_size) && check_mp3_data(data.data(), data.size(), why, why_size);
}

[[noreturn]] static void fail(const char* file)
{
    fprintf(stderr, "Cannot load asset \"%s\"; exiting.\n", file);
    exit(1);
}

void* require_asset(void* p, const char* file)
{
    if (!p) fail(file);
    return p;
}

unsigned int require_texture(unsigned int texture, const char* file)
{
    if (!texture) fail(file);
    return texture;
}
