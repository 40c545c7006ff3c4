#pragma once

#include "Platform/DocumentLibraries.h"

namespace quillbrae {

// The document libraries as the module links them; each library's calls are in a file of their own.
class DocumentLibraryModule final : public DocumentLibraries {
public:
    DocumentLibraryModule();

    std::unique_ptr<PDFLibraryDocument> openPDF(int descriptor) const override;
    std::unique_ptr<ZipLibraryArchive> openZip(int descriptor) const override;
    ImageProperties readImageProperties(const std::string& path) const override;
    std::optional<ImageSize> readImageSize(const std::string& path) const override;
    PixPointer readImage(const std::string& path) const override;
    void destroyImage(Pix* image) const noexcept override;
    std::optional<std::uint64_t> averageImageHash(int descriptor, std::uint64_t maximumPixels,
                                                  std::stop_token stopToken) const override;
    RecognizedLines recognize(const Pix& image, const std::string& models, std::stop_token stopToken) const override;
};

} // namespace quillbrae
