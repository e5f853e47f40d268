/*
 * Builds a GStreamer buffer pool whose frames are written once before use. Make sets the frame
 * size and count and a large-page alignment, activates the pool, takes every frame out once to ask
 * for large pages and zero it, then hands all of them back. Unref deactivates the pool before
 * dropping its reference.
 */
#include "CFramePool.h"

#include <gst/gst.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Frames are aligned to large pages, which the system may then use for them.
constexpr gsize kLargePageBytes = gsize(2) << 20;

} // namespace

void CFramePool::Unref::operator()(GstBufferPool* pool) const {
    gst_buffer_pool_set_active(pool, FALSE);
    gst_object_unref(pool);
}

CFramePool::Ptr CFramePool::Make(qsizetype frameBytes, unsigned frames) {
    GstBufferPool* pool = gst_buffer_pool_new();
    GstStructure* config = gst_buffer_pool_get_config(pool);
    gst_buffer_pool_config_set_params(config, nullptr, guint(frameBytes), frames, 0);
    GstAllocationParams params;
    gst_allocation_params_init(&params);
    // GStreamer takes the alignment as a mask, so 2 MB minus one asks for frames starting on a 2
    // MB boundary.
    params.align = kLargePageBytes - 1;
    gst_buffer_pool_config_set_allocator(config, nullptr, &params);
    gst_buffer_pool_set_config(pool, config);
    gst_buffer_pool_set_active(pool, TRUE);
    std::vector<GstBuffer*> made;
    // Buffers are kept until the loop ends, so each acquire yields a fresh frame rather than one
    // just handed back.
    for (guint i = 0; i < frames; ++i) {
        GstBuffer* buffer = nullptr;
        if (gst_buffer_pool_acquire_buffer(pool, &buffer, nullptr) != GST_FLOW_OK)
            break;
        made.push_back(buffer);
        GstMapInfo map;
        if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE))
            continue;
        const auto start = reinterpret_cast<std::uintptr_t>(map.data);
        // Only whole large pages inside the frame are advised: the start rounds up, the end rounds
        // down. A 3840 x 2160 x 4 frame of 33177600 bytes starting on a boundary covers 15 such
        // pages.
        const std::uintptr_t first = (start + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
        const std::uintptr_t last = (start + map.size) & ~(kLargePageBytes - 1);
        if (last > first)
            madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
        std::memset(map.data, 0, map.size);
        gst_buffer_unmap(buffer, &map);
    }
    // Unreffing returns each touched buffer to the pool for later acquires.
    for (GstBuffer* buffer : made)
        gst_buffer_unref(buffer);
    return Ptr(pool);
}
