/* Runs one host tool as a child process, without a command interpreter, and
 * reads its standard output through a pipe, line by line. */
#ifndef HOST_TOOL_H
#define HOST_TOOL_H

/* Longest line kept; the rest of a longer line is dropped. */
#define HOST_TOOL_LINE_MAX 255

/* Called for each output line (without its line end) until it returns
 * non-zero; the remaining output is read and dropped. */
typedef int (*HostToolLine)(const char *line, void *context);

/* Returns the tool's exit status (128 + the signal when one ended it), or -1
 * when it could not be started or its output could not be read: only 0 is a
 * run whose output can be trusted. argv ends with a null pointer; argv[0] is
 * looked up on PATH. */
int QTZ_RunHostTool(const char *const argv[], HostToolLine onLine, void *context);

#endif
