#pragma once
// The recording's frames, made and written once before its clock starts. The first write to
// fresh memory costs a page fault for each 4 kB (3000 for a 3840 x 2160 frame, 120 ms measured
// on a virtual machine here), which inside the recording made its first frames late; and
// large pages, where the system gives them on request, make that six faults. The pool makes
// more frames later should more ever be in flight at once.
#include <QtGlobal>
#include <memory>

typedef struct _GstBufferPool GstBufferPool;

class CFramePool {
public:
    struct Unref {
        void operator()(GstBufferPool* pool) const;
    };
    using Ptr = std::unique_ptr<GstBufferPool, Unref>;

    // An active pool of `frames` frames of `frameBytes`, each one touched already.
    static Ptr Make(qsizetype frameBytes, unsigned frames);
};
