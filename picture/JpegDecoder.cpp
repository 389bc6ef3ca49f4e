#include "picture/JpegDecoder.h"

#include "platform/ThreadClock.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <new>

// jpeglib.h needs FILE and size_t declared before it.
#include <jerror.h>
#include <jpeglib.h>

namespace {

// Everything libjpeg's callbacks touch and everything read after a jump back
// lives here, outside the frame that calls setjmp, so nothing read after the
// jump is a stale local; and nothing in it has a destructor for a jump to
// skip.
struct DecodeSession {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    jmp_buf jump;
    JpegStatus failure;
    int maxScans;
    // The work budget: blocks that the scans go over, summed over the scans
    // counted so far, against the passes allowed over the frame's blocks.
    int maxScanPasses;
    int countedScan;
    uint64_t frameBlocks;
    uint64_t scanBlocks;
    // The decoding thread's processor time at the start, and what it may use.
    std::chrono::nanoseconds workStart;
    std::chrono::nanoseconds maxWorkTime;
    char message[JMSG_LENGTH_MAX];
};

DecodeSession* SessionOf(j_common_ptr cinfo) {
    return static_cast<DecodeSession*>(cinfo->client_data);
}

[[noreturn]] void Fail(DecodeSession* session, JpegStatus status) {
    session->failure = status;
    longjmp(session->jump, 1);
}

JpegStatus StatusOfError(int code) {
    switch (code) {
    case JERR_IMAGE_TOO_BIG:      // a side beyond libjpeg's own maximum
    case JERR_NO_BACKING_STORE:   // more working memory than allowed
    case JERR_OUT_OF_MEMORY:
        return JpegStatus::TooLarge;
    default:
        return JpegStatus::Damaged;
    }
}

// Replaces libjpeg's error_exit, which would print and end the program.
void OnError(j_common_ptr cinfo) {
    DecodeSession* session = SessionOf(cinfo);
    (*cinfo->err->format_message)(cinfo, session->message);
    Fail(session, StatusOfError(cinfo->err->msg_code));
}

// Warnings about the entropy data mean damage: libjpeg would go on and fill
// the rest with grey, at full cost, and the view would show a broken picture.
// Only the two header oddities that leave the picture intact pass.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;  // trace output
    const int code = cinfo->err->msg_code;
    if (code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM) return;
    DecodeSession* session = SessionOf(cinfo);
    (*cinfo->err->format_message)(cinfo, session->message);
    Fail(session, JpegStatus::Damaged);
}

// libjpeg never prints for us.
void OnOutput(j_common_ptr) {}

uint64_t BlocksOf(const jpeg_component_info& component) {
    return uint64_t{component.width_in_blocks} * component.height_in_blocks;
}

// A new scan is counted before any of its data is read: the blocks of its
// components, as a share of a pass over the whole picture.
void CountScan(DecodeSession* session, j_decompress_ptr cinfo) {
    session->countedScan = cinfo->input_scan_number;
    for (int i = 0; i < cinfo->comps_in_scan; ++i) {
        if (cinfo->cur_comp_info[i] != nullptr) session->scanBlocks += BlocksOf(*cinfo->cur_comp_info[i]);
    }
    if (session->scanBlocks <= session->frameBlocks * static_cast<uint64_t>(session->maxScanPasses)) return;
    std::snprintf(session->message, sizeof session->message, "more than %d passes over the picture",
                  session->maxScanPasses);
    Fail(session, JpegStatus::TooMuchWork);
}

void CheckWorkTime(DecodeSession* session) {
    const std::chrono::nanoseconds used = plat::ThreadCpuTime() - session->workStart;
    if (used <= session->maxWorkTime) return;
    std::snprintf(session->message, sizeof session->message, "more than %lld ms of work",
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(session->maxWorkTime).count()));
    Fail(session, JpegStatus::TooMuchWork);
}

// Called before each row of blocks of each scan is read in and before each
// batch of rows is put out, so a decode ends soon after its budget is spent.
void OnProgress(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    DecodeSession* session = SessionOf(cinfo);
    const j_decompress_ptr decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    const int scan = decompress->input_scan_number;
    if (scan > session->maxScans) {
        std::snprintf(session->message, sizeof session->message, "more than %d scans", session->maxScans);
        Fail(session, JpegStatus::TooManyScans);
    }
    if (scan > 0 && scan != session->countedScan) CountScan(session, decompress);
    CheckWorkTime(session);
}

void CheckDeclaredSize(DecodeSession& session, const JpegLimits& limits) {
    const uint64_t width = session.cinfo.image_width;
    const uint64_t height = session.cinfo.image_height;
    if (width <= limits.maxSide && height <= limits.maxSide && width * height <= limits.maxPixels) return;
    std::snprintf(session.message, sizeof session.message, "declared size %llu x %llu is beyond the limit",
                  static_cast<unsigned long long>(width), static_cast<unsigned long long>(height));
    Fail(&session, JpegStatus::TooLarge);
}

void CheckAskedArea(DecodeSession& session, const JpegDecodeOptions& options) {
    if (options.askedWidth <= 0 || options.askedHeight <= 0) return;
    const uint64_t width = session.cinfo.image_width;
    const uint64_t height = session.cinfo.image_height;
    const uint64_t asked = static_cast<uint64_t>(options.askedWidth) * static_cast<uint64_t>(options.askedHeight);
    if (width * height <= asked * kAskedAreaFactor) return;
    std::snprintf(session.message, sizeof session.message,
                  "declared size %llu x %llu is more than %llu times the %d x %d asked for",
                  static_cast<unsigned long long>(width), static_cast<unsigned long long>(height),
                  static_cast<unsigned long long>(kAskedAreaFactor), options.askedWidth, options.askedHeight);
    Fail(&session, JpegStatus::TooLarge);
}

uint64_t FrameBlocks(const jpeg_decompress_struct& cinfo) {
    uint64_t blocks = 0;
    for (int i = 0; i < cinfo.num_components; ++i) blocks += BlocksOf(cinfo.comp_info[i]);
    return blocks;
}

void CheckColourSpace(DecodeSession& session) {
    const J_COLOR_SPACE space = session.cinfo.jpeg_color_space;
    if (space == JCS_GRAYSCALE || space == JCS_YCbCr || space == JCS_RGB) return;
    std::snprintf(session.message, sizeof session.message, "%s colour space is not supported",
                  space == JCS_CMYK ? "CMYK" : space == JCS_YCCK ? "YCCK" : "this");
    Fail(&session, JpegStatus::Unsupported);
}

// The smallest scale n/8 whose result still covers the wanted area.
unsigned FitScale(uint64_t width, uint64_t height, int fitWidth, int fitHeight) {
    if (fitWidth <= 0 || fitHeight <= 0) return 8;
    for (unsigned n = 1; n < 8; ++n) {
        const uint64_t w = (width * n + 7) / 8;
        const uint64_t h = (height * n + 7) / 8;
        if (w >= static_cast<uint64_t>(fitWidth) && h >= static_cast<uint64_t>(fitHeight)) return n;
    }
    return 8;
}

void ChooseOutput(DecodeSession& session, const JpegDecodeOptions& options) {
    jpeg_decompress_struct& cinfo = session.cinfo;
    cinfo.out_color_space = JCS_RGB;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = TRUE;
    cinfo.do_block_smoothing = TRUE;
    cinfo.quantize_colors = FALSE;
    cinfo.scale_num = FitScale(cinfo.image_width, cinfo.image_height, options.fitWidth, options.fitHeight);
    cinfo.scale_denom = 8;
    jpeg_calc_output_dimensions(&cinfo);
}

void ReadRows(DecodeSession& session, JpegPicture& out) {
    jpeg_decompress_struct& cinfo = session.cinfo;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[4];
        const JDIMENSION first = cinfo.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(4, cinfo.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i) rows[i] = out.pixels.data() + (first + i) * out.stride;
        // The memory source never suspends; no progress would mean a fault.
        if (jpeg_read_scanlines(&cinfo, rows, count) == 0) {
            std::snprintf(session.message, sizeof session.message, "no rows after row %u", first);
            Fail(&session, JpegStatus::Damaged);
        }
    }
}

// The part that libjpeg may jump out of. Neither it nor any function between
// it and a jump holds an automatic object with a destructor, and after the
// jump it reads no local, only the session; the picture is the caller's.
JpegStatus Decode(DecodeSession& session, std::string_view bytes, const JpegDecodeOptions& options,
                  JpegPicture& out) {
    if (setjmp(session.jump) != 0) return session.failure;
    jpeg_decompress_struct& cinfo = session.cinfo;
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = static_cast<long>(options.limits.maxWorkingMemory);
    cinfo.progress = &session.progress;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    CheckDeclaredSize(session, options.limits);
    CheckAskedArea(session, options);
    CheckColourSpace(session);
    session.frameBlocks = FrameBlocks(cinfo);
    ChooseOutput(session, options);
    if (cinfo.output_components != 3) {
        std::snprintf(session.message, sizeof session.message, "%d output components", cinfo.output_components);
        Fail(&session, JpegStatus::Unsupported);
    }
    const size_t alignment = std::max<size_t>(1, options.rowAlignment);
    out.width = static_cast<int>(cinfo.output_width);
    out.height = static_cast<int>(cinfo.output_height);
    out.stride = (size_t{cinfo.output_width} * 3 + alignment - 1) / alignment * alignment;
    out.pixels.resize(out.stride * cinfo.output_height);
    jpeg_start_decompress(&cinfo);
    ReadRows(session, out);
    jpeg_finish_decompress(&cinfo);
    return JpegStatus::Ok;
}

}  // namespace

const char* JpegStatusText(JpegStatus status) {
    switch (status) {
    case JpegStatus::Ok: return "decoded";
    case JpegStatus::Empty: return "no data";
    case JpegStatus::Damaged: return "damaged data";
    case JpegStatus::TooLarge: return "picture too large";
    case JpegStatus::TooManyScans: return "too many scans";
    case JpegStatus::Unsupported: return "unsupported colour space";
    case JpegStatus::TooMuchWork: return "too much work";
    }
    return "unknown";
}

JpegDecodeResult DecodeJpeg(std::string_view bytes, const JpegDecodeOptions& options, JpegPicture& out) {
    out = JpegPicture{};
    if (bytes.empty()) return {JpegStatus::Empty, "no bytes"};

    DecodeSession session{};  // zeroed: destroying it is safe however early a failure comes
    session.cinfo.err = jpeg_std_error(&session.errors);
    session.errors.error_exit = OnError;
    session.errors.emit_message = OnMessage;
    session.errors.output_message = OnOutput;
    session.progress.progress_monitor = OnProgress;
    session.maxScans = options.limits.maxScans;
    session.maxScanPasses = options.limits.maxScanPasses;
    session.maxWorkTime = options.limits.maxWorkTime;
    session.workStart = plat::ThreadCpuTime();
    session.cinfo.client_data = &session;

    JpegStatus status = JpegStatus::Damaged;
    try {
        status = Decode(session, bytes, options, out);
    } catch (const std::bad_alloc&) {
        status = JpegStatus::TooLarge;
        std::snprintf(session.message, sizeof session.message, "out of memory for the picture");
    }
    jpeg_destroy_decompress(&session.cinfo);
    if (status == JpegStatus::Ok) return {status, {}};
    out = JpegPicture{};
    return {status, session.message};
}
