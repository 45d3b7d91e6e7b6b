// placeholder until the access library is built
namespace qtzapi_placeholder { int unused; }
