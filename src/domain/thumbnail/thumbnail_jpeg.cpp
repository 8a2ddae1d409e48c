#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "domain/thumbnail_formats.h"

// jpeglib.h needs the standard types declared before it.
#include <jpeglib.h>

#include "domain/picture_header.h"
#include "domain/thumbnail_decoder.h"

namespace thumbnail {

namespace {

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

[[noreturn]] void Fail(jpeg_decompress_struct* info) {
    OnJpegError(reinterpret_cast<j_common_ptr>(info));
}

// Damaged data is not reported: the picture gets the fallback or what the decoder made of it.
void OnJpegMessage(j_common_ptr) {}

// Ends a decode that reaches more scans than a real picture has.
void OnJpegProgress(j_common_ptr info) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > ThumbnailDecoder::kMaxScans) (*info->err->error_exit)(info);
}

std::atomic<std::uint64_t> blocksRead{0};

// The blocks one pass of the scan whose header the decoder has read goes through (an MCU's
// blocks at the picture's edges included, which are decoded too).
std::uint64_t ScanBlocks(const jpeg_decompress_struct& info) {
    return static_cast<std::uint64_t>(info.MCUs_per_row) * info.MCU_rows_in_scan *
           static_cast<std::uint64_t>(info.blocks_in_MCU);
}

// Which scans of a picture of several scans are read: those of a valid progression, as long as
// their blocks fit the allowance. In a progressive picture every coefficient of a component is
// first sent once (Ah 0) and then refined one bit a scan (Ah the Al before it, Al one less) down
// to bit 0, AC coefficients only after the DC values; a scan that sends a coefficient again or
// out of that order ends the picture, so a component's DC values take at most 14 scans (Al is at
// most 13). In a sequential picture each component is sent once. The decoder itself only warns
// of such scans and decodes them, every block again. Trivially destructible: it lives in the
// frame that a decoding error jumps back to.
class ScanGate {
  public:
    explicit ScanGate(std::uint64_t allowance) : left_(allowance) {
        for (int(&component)[64] : bits_) std::fill(std::begin(component), std::end(component), -1);
    }

    // Whether the scan whose header the decoder has just read is read; its blocks are counted
    // when it is.
    bool Admit(const jpeg_decompress_struct& info) {
        const std::uint64_t blocks = ScanBlocks(info);
        if (blocks > left_) return false;
        const bool progressive = info.progressive_mode != FALSE;
        if (progressive && (info.Ss < 0 || info.Se < info.Ss || info.Se > 63)) return false;
        for (int i = 0; i < info.comps_in_scan; ++i) {
            const int c = info.cur_comp_info[i]->component_index;
            if (c < 0 || c >= PictureHeader::JpegFrame::kMaxComponents) return false;
            if (!progressive) {
                if (bits_[c][0] >= 0) return false;
                continue;
            }
            if (info.Ss > 0 && bits_[c][0] < 0) return false;
            for (int k = info.Ss; k <= info.Se; ++k) {
                const int known = bits_[c][k];
                const bool next = known < 0 ? info.Ah == 0
                                            : known > 0 && info.Ah == known && info.Al == known - 1;
                if (!next) return false;
            }
        }
        for (int i = 0; i < info.comps_in_scan; ++i) {
            int* component = bits_[info.cur_comp_info[i]->component_index];
            if (!progressive)
                component[0] = 0;
            else
                std::fill(component + info.Ss, component + info.Se + 1, info.Al);
        }
        left_ -= blocks;
        blocksRead += blocks;
        return true;
    }

    // Every component has its DC values (of whatever precision the scans read gave them).
    bool HasAllDc(int components) const {
        for (int c = 0; c < components; ++c) {
            if (bits_[c][0] < 0) return false;
        }
        return true;
    }

  private:
    std::uint64_t left_;
    // The lowest bit of each coefficient sent so far; -1: not sent.
    int bits_[PictureHeader::JpegFrame::kMaxComponents][64];
};

}  // namespace

bool DecodeJpeg(const unsigned char* data, std::size_t size, const PictureHeader& header,
                const Plan& plan, wxImage* out) {
    jpeg_decompress_struct info;
    JpegError error;
    jpeg_progress_mgr progress{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJpegError;
    error.manager.output_message = OnJpegMessage;
    progress.progress_monitor = OnJpegProgress;
    unsigned char* volatile pixels = nullptr;
    unsigned char* volatile cmykRow = nullptr;
    // Nothing with a destructor lives in this frame between here and the last jump.
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        std::free(pixels);
        std::free(cmykRow);
        return false;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = static_cast<long>(plan.decoderBytes);
    // The coefficients of a picture of several scans are taken in pieces of at most 1 MiB, which
    // an allocator may keep for the next decode, rather than in one block of tens of megabytes
    // that goes back to the system and comes fresh (a page fault every 4 KiB) each time.
    info.mem->max_alloc_chunk = 1024 * 1024;
    info.progress = &progress;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    const bool rgb = info.jpeg_color_space == JCS_GRAYSCALE || info.jpeg_color_space == JCS_YCbCr ||
                     info.jpeg_color_space == JCS_RGB;
    // The decode was planned for the frame that the header showed.
    if (info.image_width != header.width || info.image_height != header.height ||
        info.num_components != header.jpeg.components || (!cmyk && !rgb)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    info.scale_num = static_cast<unsigned int>(plan.eighths);
    info.scale_denom = 8;
    // A picture of several scans is read scan by scan up to the last one that a valid picture
    // of its size would have (ScanGate) and shown from there. At 1/8 a block becomes one pixel,
    // its DC value; a progressive picture sends the DC values of all blocks first, and then only
    // those scans are read, up to the first scan of AC coefficients. (Some encoders send the last
    // bit of the DC values later; the thumbnail does without it.)
    const bool severalScans = jpeg_has_multiple_scans(&info) != FALSE;
    const bool dcOnly = info.progressive_mode && plan.eighths == 1;
    if (severalScans) {
        info.buffered_image = TRUE;
        if (dcOnly) info.do_block_smoothing = FALSE;
    }
    jpeg_start_decompress(&info);
    if (severalScans) {
        ScanGate gate(plan.jpegBlocks);
        if (!gate.Admit(info)) Fail(&info);
        int shown = info.input_scan_number;
        for (;;) {
            const int read = jpeg_consume_input(&info);
            if (read == JPEG_SUSPENDED || read == JPEG_REACHED_EOI) break;
            if (read != JPEG_REACHED_SOS) continue;
            if (info.input_scan_number > ThumbnailDecoder::kMaxScans) Fail(&info);
            // A scan that is not admitted is not read: the output stays behind it.
            if ((dcOnly && info.Ss > 0) || !gate.Admit(info)) break;
            shown = info.input_scan_number;
        }
        if (info.progressive_mode && !gate.HasAllDc(info.num_components)) Fail(&info);
        jpeg_start_output(&info, shown);
    } else {
        const std::uint64_t blocks = ScanBlocks(info);
        if (blocks > plan.jpegBlocks) Fail(&info);
        blocksRead += blocks;
    }
    const std::size_t width = info.output_width;
    const std::size_t stride = width * 3;
    if (info.output_components != (cmyk ? 4 : 3)) Fail(&info);
    pixels = static_cast<unsigned char*>(std::malloc(stride * info.output_height));
    if (cmyk) cmykRow = static_cast<unsigned char*>(std::malloc(width * 4));
    if (pixels == nullptr || (cmyk && cmykRow == nullptr)) Fail(&info);
    while (info.output_scanline < info.output_height) {
        unsigned char* to = pixels + stride * info.output_scanline;
        JSAMPROW row = cmyk ? cmykRow : to;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) Fail(&info);
        if (cmyk) {
            for (std::size_t x = 0; x < width; ++x) {
                const unsigned char* p = cmykRow + 4 * x;
                const unsigned k = p[3];
                for (int i = 0; i < 3; ++i)
                    to[3 * x + i] = static_cast<unsigned char>((p[i] * k + 127) / 255);
            }
        }
    }
    // The scans after the ones shown are not needed.
    if (!severalScans) jpeg_finish_decompress(&info);
    const int outWidth = static_cast<int>(info.output_width);
    const int outHeight = static_cast<int>(info.output_height);
    jpeg_destroy_decompress(&info);
    std::free(cmykRow);
    // The image takes the pixels and frees them with free().
    out->Create(outWidth, outHeight, pixels, false);
    return out->IsOk();
}

}  // namespace thumbnail

std::uint64_t ThumbnailDecoder::JpegBlocksRead() {
    return thumbnail::blocksRead.load();
}
