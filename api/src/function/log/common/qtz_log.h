/* The library's trace sink. Traces are for the library's own developers; on
 * this platform the sink keeps nothing, so no trace ever reaches the user. */
#ifndef QTZ_LOG_H
#define QTZ_LOG_H

void init_log(void);
void add_log(const char *format, ...) __attribute__((format(printf, 1, 2)));
void close_log(void);

#endif
