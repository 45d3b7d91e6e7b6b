// placeholder until the shell is built
namespace qtzcli_placeholder { int unused; }
