// The picking and goods-checking screen: at a scanner station a picker asks for a sales note, a
// DAV or a restock order by its key and sees, line by line, what there is to pick (or, in goods
// checking, to count again). Everything is typed into one upper-case entry and confirmed with
// Enter. Opening a document the first time creates its delivery items. The lines' colours tell
// how far each line is; without the partial-picking right the counts themselves stay hidden.
#pragma once
#include "shipping/ljdsepme.h"

#include <QCloseEvent>
#include <QColor>
#include <QEvent>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace Ui {
class TfrmSeparacaoMer;
}
class DBGrid;
class Field;
class MaskEdit;
class Query;
class TRBPopupMenu;
struct ConfigEtiqueta;
struct GridCellColors;
struct GridCellInfo;

// ---- state of the picking unit (one picking screen exists at a time)

// The last document request: its kind and the entry text, replayed after the picker's password.
struct Solicitacao {
    TipoDocumento tipo = TipoDocumento::Nenhum;
    QString texto;
};

extern bool SeparacaoParcial;     // partial picking allowed for the loaded document (permission 176)
extern bool AguardaNota;          // the entry holds a key of that kind (at most one is set)
extern bool AguardaPedido;
extern bool AguardaReposicao;
extern bool ModoSenha;            // the entry takes the picker's password
extern Solicitacao UltimaSolicitacao;
extern bool ConferenciaRevelada;  // goods checking: the picked quantities were revealed by a first OK
extern bool ItensCriados;         // the loaded document's delivery items were created by this load

// Prints n labels of a grade item (its reference) in a label format on the session's current
// printer; raises on failure. Installed by the product label unit; while it is empty, a scan
// with label printing on says the labels are not available.
extern std::function<void(const QString &referencia, const QString &formato, int quantidade)> ImprimeEtiquetasProduto;

// The edit masks of the three document keys.
inline const QString kMascaraNota = QStringLiteral("!Nccc cc/999-999999;0;_");
inline const QString kMascaraPedido = QStringLiteral("!Pccc c/99999999;0;_");
inline const QString kMascaraReposicao = QStringLiteral("!Rccc 99999999;0;_");

// The colours of the lines and of the legend.
namespace CorSeparacao {
inline const QColor Navy{0x00, 0x00, 0x80};
inline const QColor Olive{0x80, 0x80, 0x00};
inline const QColor Preto{0x00, 0x00, 0x00};
inline const QColor Vermelho{0xFF, 0x00, 0x00};
inline const QColor Branco{0xFF, 0xFF, 0xFF};
inline const QColor AmareloInfo{0xFF, 0xFF, 0xE1};
inline const QColor VerdeDinheiro{0xC0, 0xDC, 0xC0};
inline const QColor Creme{0xFF, 0xFB, 0xF0};
} // namespace CorSeparacao

// The colours of a picking line. Picking: text navy with nothing picked or missing, olive while
// picked plus missing differs from the quantity, black when it matches; background white with
// nothing, info yellow while partly picked, money green when complete, the grid's own (invalid)
// above the quantity. Goods checking: black on white with nothing picked; black on cream until
// revealed; then red text where the checked count differs from the picked one, cream while it
// is empty or differs, money green when they agree after the first OK (cream after "Atualizar"
// alone). Sums are rounded to 4 decimals; an empty count is 0.
struct ValoresLinha {
    QVariant contem, qtdfal, conferido, qtdite;
};
void CoresLinha(const ValoresLinha &linha, bool conferencia, bool revelada, bool primeiroOK, QColor &texto,
                QColor &fundo);

class TfrmSeparacaoMer : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSeparacaoMer(QWidget *parent = nullptr);
    ~TfrmSeparacaoMer() override;

    // The mode: 0 picking, 1 goods checking (the main window calls it after opening the screen).
    Q_INVOKABLE void DefineModo(int modo);

    // ---- documents
    // The buttons "Nota Fiscal" (F7), "Pedido" (F8) and "Reposição" (F9): the entry is cleared
    // and takes the kind's edit mask, password mode goes off, the kind is marked.
    void btNotaFiscalClick();
    void btPedidoClick();
    void btReposicaoClick();
    // Enter in the entry: with a kind marked, the document request; otherwise the entry
    // language of the scanner.
    void ProcessaEntrada();
    // A DAV whose state is not "A" is refused ("Pedido não está aberto."); other kinds pass.
    bool DocumentoAberto();
    // Load the document whose key is in the entry; every refusal is an alert.
    void CarregaNota();
    void CarregaPedido();
    void CarregaReposicao();
    SituacaoDoc SituacaoDocumento();
    // Create the loaded document's delivery items; a failure is rolled back and reported.
    // False when it failed.
    bool CriaItensPedido();
    bool CriaItensNota(TdmSeparacaoMer::Recriacao recriacao = TdmSeparacaoMer::Recriacao::SeNaoHouver);
    bool CriaItensReposicao(TdmSeparacaoMer::Recriacao recriacao = TdmSeparacaoMer::Recriacao::SeNaoHouver);
    // Lays the screen out for the loaded document, or resets it to none.
    void PreparaTela();
    // The message panel: an alert (red, with the error sound) or a message (blue).
    void ExibeAviso(const QString &texto, const QString &detalhe, bool alerta);
    // F11: the entry takes the picker's password.
    void AtivaModoSenha();

    // ---- the scanner (ljfsepme_leitor.cpp)
    // The picker's external code and password (typed with "U" and after F11) checked, with the
    // picking permission (83) in both modes; every refusal is an alert. True when identified.
    bool IdentificaSeparador();
    // Moves the lines shown to the first open line (its open-line marker "T") of the product whose
    // grade reference is the code or the reference the code names (a barcode, a basic reference).
    bool LocalizaLinhaAberta(const QString &codigo);
    // Spreads a count of the product over its lines and stores it at once (see
    // TdmSeparacaoMer::GravaContagem); the lines then show what the database holds. The alert
    // it gives (the count above what is open, a failed write), empty when counted.
    QString RegistraContagem(const QString &referencia, double quantidade, bool falta);
    // Clears the counts of every line of the product on the screen; the product's next scan
    // zeroes its stored counts before it counts.
    void ZeraContagem(const QString &referencia);

    // ---- closing a picking (ljfsepme_fechamento.cpp)
    // OK, F12, "C" and the menu's items: the save of the picking or checking (also a confirmed
    // redo or cancellation).
    void bt_SalvaClick();
    // "Cancela" and "A": asks for the cancellation of the picking, or withdraws it.
    void SolicitaCancelamento();
    // "Atualizar" (F5): the checking evaluated on the lines as stored, nothing written.
    void AtualizaConferencia();
    // The split of the remainders and missing quantities of the lines into new document items
    // and delivery items (rows added to the lines, written by the save).
    void CriaSeparacoes();
    // Appends a copy of the current line (a new delivery item); the copy is the current line.
    void DuplicaLinha();
    // Split quantity q off the current line's DAV or restock item; the new item's number.
    int DuplicaItemOrcamento(double quantidade);
    int DuplicaItemReposicao(double quantidade);
    // Deletes the loaded DAV's order export file when it is there.
    void ExcluiArquivoPedido();
    // The picking report of the lines through the report viewer, modal.
    void ImprimeSeparacao();
    bool ImprimeRelatorioLigado() const { return ImprimeRelatorio; }

    // ---- lines
    void AjustaColunas();
    void FormataCampos();
    void MostraColuna(const QString &campo, const QString &textoColuna);
    void OcultaColuna(const QString &campo);
    // The count columns ("Contém", "Em Falta") shown in the current grid.
    void MostraColunasContagem();
    void AtualizaRodape();
    // The product panel from the current line.
    void AtualizaPainelProduto();
    // "Somente Em Aberto" (F10, picking mode).
    void btFiltrarClick();
    // F1, the legend's buttons.
    void MostraLegenda();
    // The help link: the picking page of the online help.
    void lbAjudaClick();

    // ---- label settings and printer choice
    void ConfiguraEtiqueta();
    // The label settings of the station (ljfcfgsm) taken by the screen.
    void CarregaConfigEtiqueta();
    // "Impressão" and the entry command "I": the printer is chosen before the next label print.
    void btImpressaoClick();

    // ---- what the screen is in
    bool EhConferencia() const { return Conferencia; }
    bool TemDocumento() const { return DocumentoCarregado; }
    TipoDocumento Documento() const { return documento_; }
    int PendenciaAtual() const { return Pendencia; }
    bool ImprimeEtiquetaLigada() const { return ImprimeEtiqueta; }
    QString FormatoEtiquetaAtual() const { return FormatoEtiqueta; }
    bool EscolheImpressora() const { return EscolherImpressora; }
    bool RecontagemLigada() const { return Recontagem; }
    // The entry's text: the key's characters without the mask's literals, trailing blanks cut.
    QString TextoEntrada() const;
    // The grid of the loaded kind (the note grid when none is).
    DBGrid *GradeAtual() const;
    Query *LinhasAtuais() const;
    TdmSeparacaoMer &Dados() const;

    // Where the help link leads (program configuration "Ajuda/SeparacaoMercadorias").
    static QString EnderecoAjuda();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    void FormClose();
    // Marks the kind whose key the entry takes.
    void PreparaSolicitacao(TipoDocumento tipo);
    void LimpaSolicitacao();
    // The document request of Enter: open check, remembered, picker identified, loaded.
    void SolicitaDocumento();
    // The entry language after the document request; false when a replayed request already
    // cleared the entry.
    bool ProcessaComando(const QString &texto);
    void ProcessaLeitura(const QString &texto);
    void ProcessaUsuario(const QString &codigo);
    bool ProcessaSenha(const QString &senha);
    // The grade reference a code names (asked of the database once per scan).
    QString ReferenciaLida(const QString &codigo);
    // The lines of the product, all of them whatever the filter shows, in their order, with the
    // counts and missing quantities of the screen.
    std::vector<LinhaContagem> LinhasDoProduto(const QString &referencia) const;
    // The lines take the counts and missing quantities given; the filter and the current line
    // come back.
    void AplicaContagens(const std::vector<LinhaContagem> &linhas);
    // Clears the counts of the lines whose reference is one of those given.
    void ZeraLinhas(const QStringList &referencias);
    void ImprimeEtiquetas(const QString &referencia, int quantidade);
    // The save's parts.
    void MontaMenuSalvar();
    void RefazSeparacao();
    void CancelaSeparacao();
    bool SeparacaoCompleta() const;
    bool AutorizaEncerramento();
    bool ConferenciaComDiferencas() const;
    void MarcaEstados(bool completa);
    // Reads the lines of the loaded document again; forgets the recounts not yet stored.
    void ReabreLinhas();
    // The counts of every line of the document as stored (other stations count too).
    void AtualizaContagens();
    void CarregaDocumento(TipoDocumento tipo);
    // The first checks of a load: a key of at least that many characters, no document loaded.
    bool ConfereSolicitacao(int tamanhoMinimo, const QString &invalida, const QString &salve);
    // Shows the grid of the kind and makes its lines the current ones.
    void MostraGrade(TipoDocumento tipo);
    // A refusal after the lines were opened: the screen goes back to no document, and the text
    // (if any) is shown as an alert.
    void Recusa(const QString &texto, const QString &detalhe = QString());
    // The redo question of a picked document: an alert, and the document loads with it pending.
    void PerguntaRefazer(const QString &texto);
    // A first opening that left the document without lines is refused: its goods were picked
    // under the other document (a note's DAV, a DAV's note, named), or the creation's error was
    // told. True when refused.
    bool RecusaSemLinhas(TipoDocumento tipo, bool criados);
    // A note or restock order on a load or in a volume is not picked again (its redo would lose
    // the link): refused, the load named. True when refused.
    bool RecusaRefazerVinculado();
    // The refusal's text and detail for the loaded kind: of a redo, or of a cancellation.
    QPair<QString, QString> TextoVinculo(const VinculoDocumento &vinculo, bool cancelamento = false) const;
    // The header's label and key.
    void MostraCabecalho(const QString &rotulo, const QString &chave, const QString &cliente = QString());
    void EsqueceSeparador();
    void LigaGrade(DBGrid *grade, Query *linhas, bool pedido);
    void CorCelula(const GridCellInfo &celula, GridCellColors &cores) const;
    // Field visibility of the counts (CONTEM, QTDFAL) by SeparacaoParcial.
    void VisibilidadeContagem();
    void LinhaAlterada();
    void LimpaPainelProduto();
    void MostraPainel(bool produto);
    void HabilitaImpressao();
    // The screen takes the label settings given.
    void AplicaConfigEtiqueta(const ConfigEtiqueta &config);
    void SalvaFiltro();
    QString SecaoFiltro() const;

    Ui::TfrmSeparacaoMer *ui;

    // screen state
    bool Conferencia = false;
    bool DocumentoCarregado = false;
    int Pendencia = 0;
    QString CodigoExterno, Senha;
    QString FilialSeparador, CodigoSeparador, PermissoesSeparador;
    bool Recontagem = false;
    bool ImprimeEtiqueta = false;
    QString FormatoEtiqueta;
    bool EscolherImpressora = false;
    bool ImprimeRelatorio = false;
    QString MascaraLocalizacao;

    TipoDocumento documento_ = TipoDocumento::Nenhum;
    ChaveNota chaveNota_;
    ChavePedido chavePedido_;
    ChaveReposicao chaveReposicao_;
    QString perguntaRefazer_, detalheRefazer_;   // the redo question while it is pending
    QSet<QString> zerados_;                      // references recounted on the screen, not yet stored
    std::optional<QPair<QString, QString>> referenciaLida_;   // code and reference of this scan
    QStringList errosSeparacao_;                 // messages of a failed split, shown after the rollback
    TRBPopupMenu *pmSalvar_ = nullptr;
    QString modeloRelatorio_;
    bool modoDefinido_ = false;
    bool fechada_ = false;
    bool mostrada_ = false;
};

// Registers the picking screen, its data module and the legend in the form factory.
void RegistraFormulariosSeparacao();
