namespace quillbrae {
namespace {

struct Helper {
    int value = 0;
};

} // namespace
} // namespace quillbrae
