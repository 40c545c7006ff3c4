#pragma once

namespace quillbrae {

class CaptureBatch;

// The fixed batch the drop-shelf design lab shows while nothing has been captured: five local files
// (a paper, two datasets, a figure and an unknown file, each with a made-up fingerprint and the
// routing policy's proposal) and one link. It names no real file: its reference ids are registered
// nowhere. Built once, on first use.
const CaptureBatch& designLabSampleBatch();

} // namespace quillbrae
