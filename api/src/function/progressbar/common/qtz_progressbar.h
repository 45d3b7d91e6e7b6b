/* Progress of a background job, shared between its worker thread and the
 * caller; one object per controller, kept in the progress registry. */
#ifndef QTZ_PROGRESSBAR_H
#define QTZ_PROGRESSBAR_H

#include <pthread.h>

#include "qtz_types.h"

#define QTZ_PROGRESS_SLOTS 1088

typedef void *(*THREADFUNC)(void *);

typedef struct QTZProgressBar QTZProgressBar, *PQTZProgressBar;
struct QTZProgressBar {
    QTZ_U8 m_percentage;
    QTZ_U32 m_result;
    QTZ_U32 m_status; /* 1 while the worker runs */
    THREADFUNC m_function;
    pthread_t m_thread_handle;
    QTZ_U32 (*startThread)(PQTZProgressBar bar, THREADFUNC func, void *mem, QTZ_U32 size);
    void (*setPercentage)(PQTZProgressBar bar, QTZ_U8 percentage);
    void (*setResult)(PQTZProgressBar bar, QTZ_U32 result);
    QTZ_U8 (*getPercentage)(PQTZProgressBar bar);
    QTZ_U32 (*getResult)(PQTZProgressBar bar);
    QTZ_U32 (*getStatus)(PQTZProgressBar bar);
    void (*closeThread)(PQTZProgressBar bar);
    void (*destructor)(PQTZProgressBar bar);
};

PQTZProgressBar CreateQTZProgressBarInstance(void);

extern PQTZProgressBar m_flash_list[QTZ_PROGRESS_SLOTS];
void progressbar_management_init(void);
PQTZProgressBar progressbar_management_get_instance(QTZ_U8 adapter_id);
void progressbar_management_close(void);

#endif
