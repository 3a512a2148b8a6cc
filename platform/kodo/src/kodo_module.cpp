// The kodo stand-in library. Its calls grow with the library's needs.
namespace kodo_standin {
int module_marker = 0;
}
