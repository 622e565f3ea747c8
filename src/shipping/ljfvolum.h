// "Montagem de Volumes": the packer boxes the picked goods of one sale note, order (DAV) or
// restock order into numbered volumes at a scanner. Everything goes through the entry field
// "Código:": the document's code, one-letter commands, product references to pack or take
// out, and the supervisor's code and password, after which the assembly is written at once
// (or a former one undone) and the box labels may be printed.
#pragma once
#include <QAction>
#include <QEvent>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>

namespace Ui {
class TfrmVolume;
}
class QAction;
class Query;
class TdmVolume;
struct ProdutoVolume;

// The document key of the volume lines that the box labels of a confirmation read.
struct DocumentoEtiquetaVolume {
    QString filped, numped, tipped;   // an order
    QString filive, seqive;           // a sale note
};

// Prints the box labels of the document's volumes after a confirmation asked for them; raises on
// failure. Installed by the box-label unit; while it is empty the labels are not available.
extern std::function<void(TdmVolume &dados, const DocumentoEtiquetaVolume &documento)> ImprimeEtiquetasCaixas;

// Whether a confirmation from the button (F12) prints the box labels: the last choice of the
// confirm menu ("Confirma e Imprime Etiquetas" on, "Confirma" off); off when the program starts.
extern bool ImprimeEtiquetasVolume;

class TfrmVolume : public QWidget {
    Q_OBJECT
public:
    // The screen works on the program's data module dmVolume (created on the shared database
    // when the start-up did not), or on the one given.
    explicit TfrmVolume(QWidget *parent = nullptr);
    explicit TfrmVolume(TdmVolume &dados, QWidget *parent = nullptr);
    ~TfrmVolume() override;

    TdmVolume &Dados() const { return *dados_; }

    // --- documents
    // Open the document written in the entry field: a sale note, an order, a restock order.
    void bt_NtFiscalClick();
    void bt_PedidoClick();
    void bt_ReposicaoClick();
    // The idle state (no document) or the open state.
    void DefineEstado(bool aberto);
    // A message in the product area: an error in red with the error sound, else in blue.
    void MostraMensagem(const QString &texto, const QString &segunda, bool erro);
    // The product area shows the current row of the grid of the current mode (in blue after a
    // scan); in redo mode it says the document was already packed.
    void gd_ItemPedRowChanged(bool aposLeitura = false);

    // --- the entry field: Enter interprets the text typed
    void ed_EntradaDadoKeyPress();
    // The entry's text, without the mask's literal characters.
    QString EntradaTexto() const;

    // --- modes, volumes, undo
    void bt_EncheClick();
    void bt_RetiraClick();
    void bt_GeraClick();
    void bt_InicioClick();
    void bt_VoltaClick();
    void bt_AvancaClick();
    void bt_FimClick();
    void TabControlChange();
    void bt_DesisteClick();

    // --- confirmation
    void bt_SalvaClick();
    void MenuItemSalvaClick();
    void MenuItemSalvaImprimeClick();
    // The normal confirmation and the redo's; an empty message: done.
    void GravaVolumes(QString &mensagem);
    void DesfazVolumes(QString &mensagem);

    // --- state, for the screen's own tests
    bool DocumentoAberto() const { return aberto_; }
    bool Refazer() const { return refazer_; }
    int VolumeAtual() const { return volumeAtual_; }
    int QuantidadeVolumes() const { return quantidadeVolumes_; }
    bool ModoEnche() const { return modoEnche_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Inicializa();
    void ConfiguraGrade(class DBGrid *grade, const QString &quantidade);
    // The confirm menu's ticks and the button's icon follow ImprimeEtiquetasVolume.
    void MostraEscolhaConfirmacao();
    // The first key typed into the empty entry chooses its mask and echo.
    void PrimeiraTecla(QChar tecla);
    void LimpaEntrada();
    void Interpreta(const QString &texto);
    void ReferenciaProduto(const QString &referencia);
    void SelecionaModo(bool enche, bool avisa);
    void SelecionaVolume(int volume);
    void Navega(class QPushButton *botao, int volume);
    void AjustaNavegacao();
    // The start of an opening: refused while a document is open; else the header shows the
    // entry through the kind's mask, and the entry (returned in texto) is remembered.
    bool PreparaAbertura(int tipo, QString &texto);
    // The end of an opening, once the lines are read: what the first document line says.
    void DecideAbertura(int tipo);
    void RecusaAbertura(const QString &texto, const QString &segunda = QString());
    // The line sets reopened on empty keys (idle).
    void FechaLinhas();
    void MostraProduto(const ProdutoVolume &produto, bool aposLeitura);
    void ReabreDocumento();

    Ui::TfrmVolume *ui;
    TdmVolume *dados_;
    QAction *MenuItemSalva = nullptr;
    QAction *MenuItemSalvaImprime = nullptr;

    bool aberto_ = false;
    bool refazer_ = false;
    int tipoAberto_ = 0;
    int volumeAtual_ = 1;
    int quantidadeVolumes_ = 1;
    bool modoEnche_ = true;
    bool exibicaoSuspensa_ = false;
    QString entradaDocumento_;
    QString filialVolume_;
    QString codigoSupervisor_, filialSupervisor_, usuarioSupervisor_, senhaSupervisor_;
    // what the box labels of the last confirmation came to
    QString etiquetasTexto_, etiquetasSegunda_;
    bool etiquetasErro_ = false;
};

// Registers the volume screen in the form factory under "frmVolume" and its data module
// under "dmVolume".
void RegistraFormulariosVolume();
