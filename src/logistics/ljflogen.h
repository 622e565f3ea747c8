// "Distribuição de Carga": the delivery staff see the open and closed loads, the documents
// (DAVs and notes) of the delivery items on view and the items themselves, either those
// without load or those of the load chosen, narrowed by the logistics filter and the loads by
// their last N days. The screen works on a session of its own (TdmLogisticaEntrega).
#pragma once
#include <QCloseEvent>
#include <QEvent>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TfrmLogisticaEntrega;
}
class DBGrid;
class EConflitoGravacao;
class Exception;
class TdmLogisticaEntrega;

class TfrmLogisticaEntrega : public QWidget {
    Q_OBJECT
public:
    // Connects the private session, reads the day filter of the station, creates the pending
    // delivery items and loads everything; a connection error propagates.
    explicit TfrmLogisticaEntrega(QWidget *parent = nullptr);
    ~TfrmLogisticaEntrega() override;

    TdmLogisticaEntrega &Dados() const;

    // --- loading
    // The separation procedure (the full one when completa, on PostgreSQL) with its letter,
    // and the linking of the manifests; a failure is rolled back and shown, and the work
    // goes on.
    void CriaSeparacao(bool completa, QChar letra);
    void VinculaRomaneio();
    // Reads everything again and opens on the items without load.
    void CarregaDados();
    // Changes pending (true): "&Desfaz" and "O&K" on, "&Atualizar" off.
    void DefineAlterado(bool alterado);
    void bt_AtualizarClick();
    void bt_DesfazClick();
    // The station's day filter of the loads (settings section LJFLOGEN).
    void LeOpcoesCargas();
    void GravaOpcoesCargas();

    // --- views, documents and filters
    // The view button's action: switches between the items without load and the load view;
    // doBotao when the user pressed it (focus and the load's items follow).
    void AlternaVisao(bool doBotao);
    void SelecionaCarga();
    void MontaDocumentos();
    void TotalizaSemCarga();
    void FiltraItensDocumento();
    void TotalizaDocumentos();
    // True when every item passing the filter dialog's item filter has a load; marks the
    // loads that hold such items as the visible ones.
    bool MarcaCargasVisiveis();
    void AplicaFiltroCargas();
    void ExibeUltimaCarga(const QString &codfil, const QString &sequen);
    void bt_FiltrosClick();
    void bt_OcultarClick();
    void bt_ObservacaoClick();
    void bt_UltimaCargaClick();
    // Pending load choices of the items become their stored loads; a choice of a load no
    // longer listed goes back to the stored load, with its totals.
    void ConsolidaCargasItens();

    // --- loads
    // Appends a new load (number from SQROM on the shared database, padded to 10) with the
    // plate given, if any; false when the number could not be taken (nothing is added).
    bool IncluiCarga(const QString &placa = QString());
    // The plate typed into the current load (looked up among the vehicles).
    void DigitaPlaca(const QString &texto);
    // The vehicle lookup of the plate cell: one plate for the current load, more make new loads.
    void BuscaPlacas();
    // The driver lookup of the driver cell.
    void BuscaMotorista();
    // The states the current load's drop-down offers, and the choice of one.
    QList<QPair<QString, QVariant>> SituacoesCarga() const;
    void EscolheSituacaoCarga(const QString &situacao);
    void bt_CancelaCargaClick();
    // Moves an item's separated weight, volume and value between two loads' totals (an empty
    // key: the items without load).
    void TransfereTotais(const QString &filOrigem, const QString &seqOrigem, const QString &filDestino,
                         const QString &seqDestino, double peso, double volume, double valor);
    // Changes one load's totals by the differences.
    void AjustaTotais(const QString &codfil, const QString &sequen, double pesoAntigo, double volumeAntigo,
                      double valorAntigo, double pesoNovo, double volumeNovo, double valorNovo);
    // The open loads the item's load drop-down offers (text shown, CARGAS).
    QList<QPair<QString, QVariant>> CargasAbertas();

    // --- items
    static QString CargaAtualItem(const QString &pendente, const QString &guardada, const QString &retirado);
    QList<QPair<QString, QVariant>> SituacoesItem() const;
    void EscolheSituacaoItem(const QString &situacao);
    // The separated quantity typed (empty text: emptied).
    void DefineQuantidadeSeparada(const QVariant &quantidade);
    // A load chosen in the item's drop-down (its CARGAS text); blank takes the item out.
    void EscolheCargaItem(const QString &cargas);
    void bt_DividirClick();
    // Copies the current column's value (state or load) to every row or to the marked ones.
    void Replica(bool paraTodos);
    void AtualizaReplicar();
    void bt_InverteMarcasClick();
    void bt_MarcaTodosClick();
    void bt_DesmarcaTodosClick();
    void bt_EncomendarClick();
    void bt_EstoqueClick();
    void bt_HistoricoClick();
    void bt_DetalheNFClick();
    // Formats a value copied into a split part.
    static QVariant FormataValorCopia(const QString &campo, const QVariant &valor, bool linhaNova);

    // --- saving
    void bt_OKClick();
    void AcumulaGrupo();
    bool ConfirmaForaDoPlano();
    // True when the screen holds changes or an open order.
    bool TemAlteracoes() const;

    // --- state read by the tests and the item and load operations
    bool ModoSemCarga() const { return modoSemCarga_; }
    bool FiltroAtivo() const { return filtroAtivo_; }
    bool DocumentosOcultos() const { return documentosOcultos_; }
    const QString &FiltroBase() const { return filtroBase_; }
    const QString &Legenda() const { return legenda_; }
    const QString &FiltroItens() const { return filtroItens_; }
    const QString &FiltroCargas() const { return filtroCargas_; }
    const QString &FiltroDocumentos() const { return filtroDocumentos_; }
    const QString &Resumo() const { return resumo_; }
    const QStringList &CargasFiltradas() const { return cargasFiltradas_; }
    QString CargaAtualFilial() const { return cargaAtualFilial_; }
    QString CargaAtualNumero() const { return cargaAtualNumero_; }
    // The footer sums of the documents: VLRNOT, VLRLIQ, QTDITE, VOLUME, PESBRU, CONTEM.
    const double *SomasDocumentos() const { return somas_; }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Suspends painting and the dataset events of the screen while a rebuild runs, with the
    // hourglass; a rebuild started inside another runs in it.
    class Reconstrucao;
    friend class Reconstrucao;

    void ConfiguraGrades();
    void ConfiguraCores();
    void FormataCampos();
    // The loads and items read, their columns and formats set, the totals started; with
    // mantemEncomendas the orders of the open transaction stay known.
    void LeDados(bool mantemEncomendas);
    void DefineSomenteLeitura();
    void LigaEventos();
    void AplicaFiltroItens(const QString &filtro);
    QString FiltroItensVisao() const;
    void HabilitaItens();
    void AtualizaMemo();
    void AtualizaObservacao();
    void MoveItem();
    bool AlteracoesPendentes() const;
    bool TrataTecla(QObject *objeto, int tecla);
    void LigaEventosEdicao();
    void HabilitaCarga();
    void HabilitaItem();
    void AposPostarCarga();
    void VoltaCarga(const QString &codfil, const QString &sequen);
    void AplicaQuantidade(double contem);
    void TiraDaCarga();
    void PoeNaCarga(const QString &codfil, const QString &sequen, const QString &cargas);
    void AplicaSituacao(const QString &situacao, bool replicando);
    void MarcaItens(const std::function<QString(const QString &)> &marca);
    bool Gravar();
    // After a save refused because another station changed some loads or items: those loads,
    // the items they touch and the items that changed are read again from the database; every
    // other change of the user is put back on them, and the message names what was read again.
    void RecarregaConflitos(const EConflitoGravacao &conflito);
    // A database error of a save or an order, after the sentence of what was being done, through
    // the database-error form.
    void MostraErroBanco(const QString &contexto, const Exception &erro);

    Ui::TfrmLogisticaEntrega *ui;
    // the shared data module may be freed before this screen at the program's end
    QPointer<TdmLogisticaEntrega> dm_;
    int reconstruindo_ = 0;
    bool modoSemCarga_ = false;
    bool filtroAtivo_ = false;
    bool documentosOcultos_ = false;
    QString filtroBase_, legenda_;
    QString filtroItens_, filtroCargas_, filtroDocumentos_, resumo_;
    QStringList cargasFiltradas_;
    QString cargaAtualFilial_, cargaAtualNumero_;
    double somas_[6] = {};
    bool gravou_ = false;
    std::unique_ptr<EConflitoGravacao> conflito_;   // the last save's refusal, read again after it
    QString colunaAtual_;
    class QMenu *menuReplicar_ = nullptr;
};
