// "Stamp/Clone Front": the touch-up editor on the front face.
#include "pdf_capture/PrintFromPDF.h"

#include "editor/SimplePEEditor.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/views/ImageView.h"

namespace tess {

void TfrmPrintFromPDF::btnCloneFrontClick()
{
    // The editor lives for this one run and goes on every way out of it.
    TSimple_PE_Editor editor;
    imaging::LayeredImage &front = ieFront->image();
    // The card itself, unless a layer pasted onto it is current.
    const int layer = front.currentLayerIndex();
    editor.assignIEBitmap(front.layer(layer).bitmap());
    editor.PrepareEditor();
    dialogs().exec(editor);
    // However the editor was closed, its picture comes back, alpha and all,
    // into the same layer, which keeps its place and size.
    if (layer < front.layerCount()) {
        front.layer(layer).replaceBitmapKeepingDisplay(editor.IEBitmap());
        front.notifyChanged();
    }
}

} // namespace tess
