// The trackvault stand-in library. Its calls grow with the library's needs.
namespace trackvault_standin {
int module_marker = 0;
}
