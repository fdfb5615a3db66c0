#include "game/customization/LiveryCodec.h"

#include <turbojpeg.h>
#include <zlib.h>

namespace kemudi::LiveryCodec {

namespace {
// One compressor and one decompressor per thread: the worker reuses its own.
struct Handles {
    // Either handle is null when its creation fails; the functions test for that before use.
    tjhandle compress = tjInitCompress();
    tjhandle decompress = tjInitDecompress();
    std::vector<unsigned char> scratch;  // the largest JPEG this thread may write
    ~Handles() {
        if (compress) tjDestroy(compress);
        if (decompress) tjDestroy(decompress);
    }
};
Handles& ThreadHandles() {
    thread_local Handles h;
    return h;
}
}  // namespace

Bytes EncodeJpeg(const Bitmap& picture, int quality, bool chroma420) {
    tjhandle tj = ThreadHandles().compress;
    // The pixel buffer must hold four bytes per pixel, since the compressor reads width x height x
    // 4 bytes whatever the vector's real size is.
    if (!tj || picture.Empty() ||
        picture.pixels.size() < std::size_t(picture.width) * picture.height * 4)
        return {};
    const int samp = chroma420 ? TJSAMP_420 : TJSAMP_444;
    auto& scratch = ThreadHandles().scratch;
    // The worst-case size for these dimensions and this subsampling. The compressor is told not to
    // reallocate, so the buffer must be this large beforehand.
    const unsigned long bound = tjBufSize(picture.width, picture.height, samp);
    if (scratch.size() < bound) scratch.resize(bound);
    unsigned char* dst = scratch.data();
    // Goes in as the buffer's capacity and comes back as the length of the JPEG.
    unsigned long size = bound;
    // Bitmap rows run bottom-up; the JPEG starts at the top row.
    if (tjCompress2(tj, picture.pixels.data(), picture.width, 0, picture.height, TJPF_RGBA, &dst,
                    &size, samp, quality, TJFLAG_BOTTOMUP | TJFLAG_NOREALLOC) != 0)
        return {};
    // Copies just the bytes written; the scratch buffer keeps its size for the next picture.
    return Bytes(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(size));
}

std::optional<Bitmap> DecodeJpeg(std::span<const std::uint8_t> jpeg, int maxSide) {
    Bitmap out;
    if (!DecodeJpegInto(jpeg, out, maxSide)) return std::nullopt;
    return out;
}

bool DecodeJpegInto(std::span<const std::uint8_t> jpeg, Bitmap& out, int maxSide) {
    tjhandle tj = ThreadHandles().decompress;
    if (!tj || jpeg.empty() || jpeg.size() > 0x7fffffffu) return false;
    int w = 0, h = 0, samp = 0, colourspace = 0;
    auto* src = const_cast<unsigned char*>(jpeg.data());
    const auto size = static_cast<unsigned long>(jpeg.size());
    if (tjDecompressHeader3(tj, src, size, &w, &h, &samp, &colourspace) != 0) return false;
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) return false;
    out.width = w;
    out.height = h;
    out.pixels.resize(std::size_t(w) * h * 4);  // a picture of the same size is reused as it is
    if (colourspace != TJCS_CMYK && colourspace != TJCS_YCCK)
        return tjDecompress2(tj, src, size, out.pixels.data(), w, 0, h, TJPF_RGBA,
                             TJFLAG_BOTTOMUP) == 0;
    // A print picture (CMYK) decodes only to CMYK, four bytes a pixel like RGBA, which is
    // turned into colour in place. Such files come from print software that stores the
    // inks inverted (255 is no ink), so each channel is its ink's complement times black's.
    if (tjDecompress2(tj, src, size, out.pixels.data(), w, 0, h, TJPF_CMYK, TJFLAG_BOTTOMUP) != 0)
        return false;
    for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
        std::uint8_t* p = &out.pixels[i];
        const unsigned k = p[3];
        p[0] = static_cast<std::uint8_t>((p[0] * k + 127) / 255);
        p[1] = static_cast<std::uint8_t>((p[1] * k + 127) / 255);
        p[2] = static_cast<std::uint8_t>((p[2] * k + 127) / 255);
        p[3] = 255;
    }
    return true;
}

Bytes Gzip(std::span<const std::uint8_t> data) {
    z_stream zs{};
    // Window bits of 15 give the largest window, and adding 16 selects the gzip wrapper instead of
    // the zlib one.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return {};
    // Room for the worst case, because one deflate call with Z_FINISH has to write the whole
    // stream.
    Bytes out(deflateBound(&zs, static_cast<uLong>(data.size())) + 32);
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return rc == Z_STREAM_END ? out : Bytes{};
}

std::optional<Bytes> Gunzip(std::span<const std::uint8_t> gz, std::size_t maxBytes) {
    if (gz.size() > 0x7fffffffu) return std::nullopt;
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK) return std::nullopt;
    zs.next_in = const_cast<Bytef*>(gz.data());
    zs.avail_in = static_cast<uInt>(gz.size());
    Bytes out;
    std::uint8_t block[64 * 1024];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = block;
        zs.avail_out = sizeof block;
        rc = inflate(&zs, Z_NO_FLUSH);
        const std::size_t got = sizeof block - zs.avail_out;
        // Tested before the block is appended, so out doesn't grow past the limit. With a limit of
        // 100,000, a first full block of 65,536 fits and a second one (131,072) ends the loop.
        if (out.size() + got > maxBytes) {
            rc = Z_BUF_ERROR;
            break;
        }
        out.insert(out.end(), block, block + got);
        if (rc == Z_OK && got == 0 && zs.avail_in == 0) rc = Z_BUF_ERROR;  // truncated
    }
    inflateEnd(&zs);
    // Input left over after the end of the stream is refused too.
    if (rc != Z_STREAM_END || zs.avail_in != 0) return std::nullopt;
    return out;
}

}  // namespace kemudi::LiveryCodec
