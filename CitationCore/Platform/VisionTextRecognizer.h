#pragma once

#include "Platform/OCRLine.h"

#include <stop_token>
#include <string>
#include <vector>

struct Pix;

namespace quillbrae {

// Text recognition in an image, on tesseract with its LSTM models and dictionaries. Each thread
// keeps one engine of its own (loading a model costs far more than most pages), so any number of
// threads may recognise at once.
namespace VisionTextRecognizer {

// The lines of text in the image, in the engine's reading order, each with its confidence scaled to
// 0..1; blank lines are left out and no minimum confidence is applied. `languages` are language
// codes such as "en-US". Throws TextRecognitionError when no installed model serves the languages
// or the engine fails, and CancellationError when stopped.
std::vector<OCRLine> recognize(const Pix& image, const std::vector<std::string>& languages, std::stop_token stopToken);

// The recognised lines joined by "\n", for readers that want the text alone: empty when recognition
// finds no line, and also when it fails (TextRecognitionError), as a page or image that cannot be
// recognised only contributes no text. Throws CancellationError when stopped.
std::string recognizedText(const Pix& image, const std::vector<std::string>& languages, std::stop_token stopToken);

} // namespace VisionTextRecognizer

} // namespace quillbrae
