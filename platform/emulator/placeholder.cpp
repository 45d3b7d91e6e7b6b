namespace qtzemu { int placeholder; }
