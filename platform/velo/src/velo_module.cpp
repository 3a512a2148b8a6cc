// The velo stand-in library. Its calls grow with the library's needs.
namespace velo_standin {
int module_marker = 0;
}
