/* Tells the host about the namespaces that come and go with a VD made or
 * removed through the structured requests: after a create the new VD's
 * namespaces are attached to the controllers, before a delete the attached
 * ones are detached. Both act only while the controller holds exactly one
 * VD; otherwise they leave a trace line. */
#ifndef QTZ_SYSNOTIFY_H
#define QTZ_SYSNOTIFY_H

#include "qtz_types.h"

void before_create_vd(QTZ_U8 adapter);
/* The status word of the last attachment that failed (0 when all succeeded
 * or none was needed); 1 when the namespace records could not be read. */
QTZ_U32 after_create_vd(QTZ_U8 adapter);
void before_delete_vd(QTZ_U8 adapter, QTZ_U16 vd_id);
QTZ_U32 after_delete_vd(QTZ_U8 adapter);
QTZ_U32 after_import_vd(QTZ_U8 adapter);

#endif
