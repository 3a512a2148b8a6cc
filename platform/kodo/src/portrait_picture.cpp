/*
 * Paints a portrait effect by blending the pixels of a picture with a blurred copy of it or with a
 * background, weighted by a fixed ellipse that stands for the person. PaintPortrait checks the
 * look and the format, resolves the planes of the picture and of a newly allocated sample, then
 * hands both to Blur or Replace. These walk the planes, ask the mask how much of the original to
 * keep and mix accordingly. The source is only read, and source and target are each walked by
 * their own stride.
 */
#include "portrait_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kodo {

namespace {

constexpr uint32_t kI420 = 1;
constexpr uint32_t kYV12 = 2;
constexpr uint32_t kBgra = 11;
constexpr int64_t kMaxBackgroundSide = 16384;
constexpr int kMaxBlurRadius = 64;

// One plane of a picture: `channels` bytes per pixel, `scale` picture
// pixels per plane pixel in each direction.
struct Plane {
    uint8_t* data = nullptr;
    uint64_t stride = 0;
    int64_t width = 0;
    int64_t height = 0;
    int channels = 1;
    int scale = 1;
};

struct Planes {
    uint32_t count = 0;
    Plane plane[3];
};

// The planes of a painted layout; count 0 for any other.
Planes PlanesOf(IVyrVideoSample* sample, const video_frame_struct_& format)
{
    Planes planes;
    const bool planar = format.eRawType == kI420 || format.eRawType == kYV12;
    if (!planar && format.eRawType != kBgra)
        return planes;
    const uint32_t count = planar ? 3 : 1;
    for (uint32_t i = 0; i < count; ++i) {
        Plane& p = planes.plane[i];
        // One plane that cannot be reached voids the whole layout, so callers only have to test
        // `count`.
        if (sample->GetPlaneDataPointer(i, &p.data) != VYR_OK || sample->GetPlaneStride(i, &p.stride) != VYR_OK ||
            !p.data)
            return Planes{};
        p.scale = i == 0 ? 1 : 2;
        p.width = format.iWidth / p.scale;
        p.height = format.iHeight / p.scale;
        p.channels = planar ? 1 : 4;
        // A row must fit in its stride, or the column loops would run into the next row.
        if (p.stride < static_cast<uint64_t>(p.width) * static_cast<uint64_t>(p.channels))
            return Planes{};
    }
    planes.count = count;
    return planes;
}

// How much of the original a pixel keeps: 1 inside the person, 0 well
// outside, falling off across the soft edge. (x, y) in picture pixels.
class PersonMask {
public:
    // Turns the picture size into half axes, 192 by 192 pixels for 640 x 480, kept at 1 or more
    // since Keep divides by them. The edge setting is limited to 0 to 4, non-finite values
    // counting as 0, and becomes a width of up to one radius: 2 gives 0.5.
    PersonMask(int64_t width, int64_t height, float edgeSigma)
        : m_cx(static_cast<double>(width) / 2),
          m_cy(static_cast<double>(height) / 2),
          m_rx(std::max(1.0, static_cast<double>(width) * kPersonHalfWidth)),
          m_ry(std::max(1.0, static_cast<double>(height) * kPersonHalfHeight)),
          m_soft(std::clamp(static_cast<double>(std::isfinite(edgeSigma) ? edgeSigma : 0.0f), 0.0, 4.0) * 0.25)
    {}

    // Works in units of the ellipse, where distance 1 is its outline. With a soft edge of 0.5, a
    // pixel at 1.25 lies 0.25 beyond the outline and keeps half; from 1.5 outward nothing is kept.
    // The square root is needed only outside the outline of a soft mask.
    double Keep(double x, double y) const
    {
        const double dx = (x - m_cx) / m_rx;
        const double dy = (y - m_cy) / m_ry;
        const double d2 = dx * dx + dy * dy;
        if (d2 <= 1.0)
            return 1.0;
        if (m_soft <= 0.0)
            return 0.0;
        const double beyond = std::sqrt(d2) - 1.0;
        return beyond >= m_soft ? 0.0 : 1.0 - beyond / m_soft;
    }

    // The picture position of a plane pixel's centre.
    double Keep(const Plane& p, int64_t col, int64_t row) const
    {
        // The added half moves to the pixel's centre, so that chroma and luma share one outline:
        // chroma column 10 lands at 21, midway across luma columns 20 and 21.
        return Keep((static_cast<double>(col) + 0.5) * p.scale, (static_cast<double>(row) + 0.5) * p.scale);
    }

private:
    double m_cx, m_cy, m_rx, m_ry, m_soft;
};

// Limits the setting to 64, rounds it and halves it for chroma, so that all planes blur over about
// the same picture area: 6 gives 6 for luma and 3 for chroma. Even 0 or a non-finite value leaves
// a radius of 1.
int BlurRadius(float sigma, int scale)
{
    const double s = std::isfinite(sigma) ? std::clamp(static_cast<double>(sigma), 0.0, double{kMaxBlurRadius}) : 0.0;
    return std::max(1, static_cast<int>(std::lround(s)) / scale);
}

// A box blur of every channel but a fourth (alpha) one, horizontally then
// vertically, edges clamped. Written tightly, `channels` bytes per pixel.
std::vector<uint8_t> BoxBlur(const Plane& p, int radius)
{
    const int64_t w = p.width;
    const int64_t h = p.height;
    const int c = p.channels;
    std::vector<uint8_t> across(static_cast<size_t>(w * h * c));
    std::vector<uint8_t> out(across.size());
    const int64_t span = 2 * radius + 1;
    // Keeps a running sum of the window, so the cost per pixel does not grow with the radius. With
    // radius 1 the values 10, 20, 60 start from 10 + 10 + 20 = 40 and give 13; the next step adds
    // 60 and drops 10, giving 30, and the same again gives 47. The accessors `at` and `put` let
    // one routine run along rows and columns.
    auto blurLine = [&](auto at, auto put, int64_t n) {
        for (int ch = 0; ch < c; ++ch) {
            if (ch == 3) {
                for (int64_t i = 0; i < n; ++i)
                    put(i, ch, at(i, ch));
                continue;
            }
            int64_t sum = 0;
            for (int64_t k = -radius; k <= radius; ++k)
                sum += at(std::clamp<int64_t>(k, 0, n - 1), ch);
            for (int64_t i = 0; i < n; ++i) {
                put(i, ch, static_cast<uint8_t>((sum + span / 2) / span));
                sum += at(std::min(i + radius + 1, n - 1), ch) - at(std::max<int64_t>(i - radius, 0), ch);
            }
        }
    };
    for (int64_t row = 0; row < h; ++row) {
        const uint8_t* src = p.data + row * p.stride;
        uint8_t* dst = across.data() + row * w * c;
        blurLine([&](int64_t i, int ch) { return src[i * c + ch]; },
                 [&](int64_t i, int ch, uint8_t v) { dst[i * c + ch] = v; }, w);
    }
    for (int64_t col = 0; col < w; ++col) {
        blurLine([&](int64_t i, int ch) { return across[static_cast<size_t>((i * w + col) * c + ch)]; },
                 [&](int64_t i, int ch, uint8_t v) { out[static_cast<size_t>((i * w + col) * c + ch)] = v; }, h);
    }
    return out;
}

uint8_t Clamp8(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

uint8_t Mix(uint8_t original, uint8_t replacement, double keep)
{
    if (keep >= 1.0)
        return original;
    if (keep <= 0.0)
        return replacement;
    return Clamp8(keep * original + (1.0 - keep) * replacement);
}

void Blur(const Planes& source, const Planes& target, const PortraitLook& look, const PersonMask& mask)
{
    for (uint32_t i = 0; i < source.count; ++i) {
        const Plane& s = source.plane[i];
        const Plane& t = target.plane[i];
        const std::vector<uint8_t> blurred = BoxBlur(s, BlurRadius(look.blurSigma, s.scale));
        for (int64_t row = 0; row < s.height; ++row) {
            const uint8_t* src = s.data + row * s.stride;
            uint8_t* dst = t.data + row * t.stride;
            const uint8_t* blur = blurred.data() + row * s.width * s.channels;
            for (int64_t col = 0; col < s.width; ++col) {
                const double keep = mask.Keep(s, col, row);
                for (int ch = 0; ch < s.channels; ++ch) {
                    const int64_t at = col * s.channels + ch;
                    dst[at] = Mix(src[at], blur[at], keep);
                }
            }
        }
    }
}

// One background pixel: Y, U, V or blue, green, red, alpha.
struct Pixel {
    uint8_t v[4] = {kFlatBackground, kFlatBackground, kFlatBackground, 255};
};

// BT.601 in limited range with factors scaled by 256, where the added 128 rounds before the shift:
// white sums to 56100, which becomes 219 and then 235.
Pixel BgraToYuv(const uint8_t* bgra)
{
    const int b = bgra[0], g = bgra[1], r = bgra[2];
    Pixel p;
    p.v[0] = Clamp8(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
    p.v[1] = Clamp8(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
    p.v[2] = Clamp8(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
    return p;
}

// The reverse of BgraToYuv. Here the clamp matters, because many Y, U, V triples lie outside the
// RGB range and would wrap in a byte.
Pixel YuvToBgra(int y, int u, int v)
{
    const int c = 298 * (y - 16);
    const int d = u - 128;
    const int e = v - 128;
    Pixel p;
    p.v[0] = Clamp8((c + 516 * d + 128) >> 8);
    p.v[1] = Clamp8((c - 100 * d - 208 * e + 128) >> 8);
    p.v[2] = Clamp8((c + 409 * e + 128) >> 8);
    p.v[3] = 255;
    return p;
}

// The background scaled to the picture, read in the picture's colour model.
class Background {
public:
    // Leaves `m_data` null until size, type and length have all been checked; with it null, At
    // answers with the flat grey. The pointer leads into the look's own bytes, so those must
    // outlive this object.
    Background(const PortraitLook& look, int64_t width, int64_t height, bool yuv)
        : m_width(width), m_height(height), m_yuv(yuv)
    {
        const video_frame_stride_struct_& f = look.backgroundFormat;
        m_w = f.iWidth;
        m_h = f.iHeight;
        m_raw = f.eRawType;
        if (!look.background || m_w <= 0 || m_h <= 0 || m_w > kMaxBackgroundSide || m_h > kMaxBackgroundSide)
            return;
        const uint64_t length = look.background->size();
        const uint64_t w = static_cast<uint64_t>(m_w);
        const uint64_t h = static_cast<uint64_t>(m_h);
        if (m_raw == kI420) {
            m_stride = f.iStride > 0 ? static_cast<uint64_t>(f.iStride) : w;
            // The chroma size rounds up: a tight 5 x 3 background has a chroma stride of 3 and 3 *
            // 2 = 6 bytes per chroma plane, so it needs 15 + 12 = 27 bytes, with U at 15 and V at
            // 21.
            m_chromaStride = (m_stride + 1) / 2;
            const uint64_t chroma = m_chromaStride * ((h + 1) / 2);
            if (m_stride < w || length < m_stride * h + 2 * chroma)
                return;
            m_u = m_stride * h;
            m_v = m_u + chroma;
        } else if (m_raw == kBgra) {
            m_stride = f.iStride > 0 ? static_cast<uint64_t>(f.iStride) : w * 4;
            if (m_stride < w * 4 || length < m_stride * h)
                return;
        } else {
            return;
        }
        m_data = look.background->data();
        const double gamma = std::isfinite(look.gamma) && look.gamma > 0.0f ? look.gamma : 1.0;
        // The table saves a power per pixel. A gamma above 1 brightens, so at 2 the level 64
        // becomes 128; an unusable gamma counts as 1.
        for (int i = 0; i < 256; ++i)
            m_gamma[i] = gamma == 1.0 ? static_cast<uint8_t>(i) : Clamp8(255.0 * std::pow(i / 255.0, 1.0 / gamma));
    }

    // The background at picture pixel (x, y); the flat grey without one.
    Pixel At(int64_t x, int64_t y) const
    {
        if (!m_data)
            return Pixel{};
        // Takes a single background pixel without smoothing. For a background 100 wide under a
        // picture 640 wide, column 639 reads 63900 / 640 = 99, the last one.
        const uint64_t bx = static_cast<uint64_t>(std::clamp<int64_t>(x * m_w / m_width, 0, m_w - 1));
        const uint64_t by = static_cast<uint64_t>(std::clamp<int64_t>(y * m_h / m_height, 0, m_h - 1));
        Pixel p;
        if (m_raw == kI420) {
            const int yy = m_data[by * m_stride + bx];
            const int u = m_data[m_u + (by / 2) * m_chromaStride + bx / 2];
            const int v = m_data[m_v + (by / 2) * m_chromaStride + bx / 2];
            if (m_yuv) {
                p.v[0] = static_cast<uint8_t>(yy);
                p.v[1] = static_cast<uint8_t>(u);
                p.v[2] = static_cast<uint8_t>(v);
            } else {
                p = YuvToBgra(yy, u, v);
            }
        } else {
            const uint8_t* bgra = m_data + by * m_stride + bx * 4;
            if (m_yuv)
                p = BgraToYuv(bgra);
            else
                std::memcpy(p.v, bgra, 4);
        }
        // In YUV the curve applies to luma alone, as chroma is centred on 128 and its neutral
        // point would move. In BGRA it applies to the three colours and leaves alpha as it is.
        if (m_yuv) {
            p.v[0] = m_gamma[p.v[0]];
        } else {
            for (int ch = 0; ch < 3; ++ch)
                p.v[ch] = m_gamma[p.v[ch]];
        }
        return p;
    }

private:
    int64_t m_width, m_height;
    bool m_yuv;
    int64_t m_w = 0, m_h = 0;
    uint32_t m_raw = 0;
    const uint8_t* m_data = nullptr;
    uint64_t m_stride = 0, m_chromaStride = 0, m_u = 0, m_v = 0;
    uint8_t m_gamma[256] = {};
};

void Replace(const Planes& source, const Planes& target, uint32_t rawType, const Background& background,
             const PersonMask& mask)
{
    for (uint32_t i = 0; i < source.count; ++i) {
        const Plane& s = source.plane[i];
        const Plane& t = target.plane[i];
        // YV12 keeps V before U.
        const int component = rawType == kYV12 && i > 0 ? 3 - static_cast<int>(i) : static_cast<int>(i);
        for (int64_t row = 0; row < s.height; ++row) {
            const uint8_t* src = s.data + row * s.stride;
            uint8_t* dst = t.data + row * t.stride;
            for (int64_t col = 0; col < s.width; ++col) {
                const double keep = mask.Keep(s, col, row);
                if (keep >= 1.0) {
                    std::memcpy(dst + col * s.channels, src + col * s.channels, static_cast<size_t>(s.channels));
                    continue;
                }
                // A chroma pixel takes the background at the top left of its 2 x 2 block.
                const Pixel bg = background.At(col * s.scale, row * s.scale);
                for (int ch = 0; ch < s.channels; ++ch) {
                    const int64_t at = col * s.channels + ch;
                    dst[at] = Mix(src[at], bg.v[s.channels == 1 ? component : ch], keep);
                }
            }
        }
    }
}

} // namespace

IVyrVideoSample* PaintPortrait(IVyrVideoSample* picture, const PortraitLook& look, IVyrVideoSampleAllocator* allocator)
{
    const bool blur = look.mode == 0;
    const bool replace = look.mode == 1 || look.mode == 2;
    if (!picture || !allocator || (!blur && !replace))
        return nullptr;
    video_frame_struct_ format{};
    if (picture->GetFormat(&format) != VYR_OK || format.iWidth <= 0 || format.iHeight <= 0)
        return nullptr;
    const Planes source = PlanesOf(picture, format);
    if (source.count == 0)
        return nullptr;
    IVyrVideoSample* painted = nullptr;
    if (allocator->GetVideoSample(format, &painted, 0) != VYR_OK || !painted)
        return nullptr;
    const Planes target = PlanesOf(painted, format);
    // A sample whose planes cannot be painted is given back here; past this point its one
    // reference goes to the caller.
    if (target.count != source.count) {
        painted->Release();
        return nullptr;
    }
    const PersonMask mask(format.iWidth, format.iHeight, look.edgeSigma);
    if (blur) {
        Blur(source, target, look, mask);
    } else {
        const Background background(look, format.iWidth, format.iHeight, format.eRawType != kBgra);
        Replace(source, target, format.eRawType, background, mask);
    }
    return painted;
}

} // namespace kodo
