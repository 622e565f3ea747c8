// The box labels of a packed document: one label per volume with the customer, the delivery
// address, the document's barcode and the volume's place in the shipment ("n/total"), read by
// the label query of the document and shown in the report viewer, from which they are printed.
#pragma once
#include "platform/report/pipeline.h"
#include "shell/ljfrelat.h"
#include <QObject>
#include <QString>

class Query;
class TdmVolume;
struct DocumentoEtiquetaVolume;

// The report form of the box labels: the report rpEtiquetas over the label query (pipeline
// plEtiquetas), its built-in layout and its designer "dsgEtiquetas".
class TfrmEtiquetasDeCaixas : public TFormRelatorio {
    Q_OBJECT
public:
    explicit TfrmEtiquetasDeCaixas(Query *etiquetas, QObject *parent = nullptr);

    report::QueryPipeline plEtiquetas;
    report::Report &rpEtiquetas;
};

// The report form while the viewer of the box labels holds it.
extern TFormRelatorio *frmEtiquetasDeCaixas;

// Writes the label query of a document into the query: an order's labels when the document has
// an order type, else a sale note's. One row per volume holding the document's delivery items,
// in the order of the volume numbers, with MODELO, SEQUEN (the document's code, as the volume
// screen's entry takes it), NOME, the delivery address's ENDERE, COMPLE, NUMERO, BAIRRO,
// NOMCID, SIGEST, CONTAT, CEP and FONE, and VOLUME ("n/total"). A restock order has no labels.
void MontaEtiquetasCaixas(Query &qr_Etiqueta, const DocumentoEtiquetaVolume &documento);

// The box labels' layout file, found as the product labels find theirs: kLayoutCaixas under
// the report folder (TT_CFG.RBPATH), mapped to this machine.
extern const QString kLayoutCaixas;   // "Etiquetas\CAIXAS.lay"
QString ArquivoLayoutCaixas();

// Shows the box labels of the document in the report viewer, in the layout of
// ArquivoLayoutCaixas when that file exists (else the built-in one); "Editar" saves the edited
// layout to that file, so the next labels print with it. Nothing when the document has no
// labels. Raises on failure. Installed as the volume screen's label print by
// RegistraEtiquetasCaixas.
void ImprimeEtiquetasDeCaixas(TdmVolume &dados, const DocumentoEtiquetaVolume &documento);
void RegistraEtiquetasCaixas();
