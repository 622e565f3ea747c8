// The grade-item lookup "Pesquisa grade": screens pick one grade item (or several) by its grade
// reference REFPRO. A typed reference that exists is taken without a window (with the union
// flag also a basic reference or a barcode: one item gives its REFPRO, several open the dialog
// on that reference); otherwise the dialog searches the grade-item view by references, name,
// especificação, brand, grade, words, producer, department, class levels, classification,
// controlled product, own production, supplier and sale price. After a choice
// dmAchaGra->qrDin_Grade() stands on the chosen row.
#pragma once
#include "lookups/ljflocalizador.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPushButton>
#include <QSplitter>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <utility>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSplitter;
class TdmAchaGra;
class TfreLotes;

class TfrmAchaGra : public TfrmLocalizador {
    Q_OBJECT
public:
    explicit TfrmAchaGra(QWidget *parent = nullptr);
    ~TfrmAchaGra() override;

    // True when the code exists (as a grade reference; with uniao also as a basic reference or
    // a barcode) or an item was chosen; referencia then holds the item's REFPRO (a direct hit
    // on a grade reference keeps the typed text). flag is kept and never read; opcoes bit 0:
    // own production only.
    bool LocalizaGrade(QString &referencia, bool flag = false, const QString &flgser = QString(), bool uniao = false,
                       int opcoes = 0, bool excluiServicos = false, bool somenteServicos = false,
                       const QString &usabon = QString());
    // The key of a grade reference (no dialog); false when it does not exist.
    bool ObtemChaveGrade(const QString &referencia, QString &filmat, QString &codmat, int &codcor, int &codtam);
    // Multi-select: true when the dialog closed with OK; resultado receives the REFPRO of the
    // ticked rows in grid order. With a supplier the supplier filter comes ticked on it.
    bool SelecionaGrades(QStringList &resultado, QStringList *quantidades, const QString &quantidadePadrao,
                         bool flag, int opcoes, const QString &filialEstoque, const QString &filialTabela,
                         int tabelaPreco, const QString &filialPlano, const QString &plano, bool listaSimples,
                         bool excluiServicos, bool somenteServicos, const QString &filfor, const QString &codfor,
                         const QString &lote);

    const QString &ReferenciaEscolhida() const { return escolhida_; }
    // The SQL text of the last search.
    QString TextoPesquisa() const;
    // The similar items of the chosen reference (F6, "&Similar"); needs permission 312.
    void MostraSimilares();
    void AlternaSaldo();
    void AlternaLote();
    // Cancel: closes the result and the side panels.
    void CancelaPesquisa();

protected:
    void ExecutaPesquisa() override;
    Query *Resultado() const override;
    void TomaEscolha() override;
    void LimpaEscolha() override;
    bool TemEscolha() const override { return !escolhida_.trimmed().isEmpty(); }
    QString TextoNadaSelecionado() const override { return QStringLiteral("Nenhum item de grade foi selecionado"); }
    QString ChaveLinha() const override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    enum class Origem { Grade = 1, Basica = 2, Barras = 3, Maiusculas = 4 };
    // The filters as they are when made (ticks, texts, combo choices, the names shown beside
    // the producer and supplier), put back as they were when it goes.
    class FiltrosGuardados {
    public:
        explicit FiltrosGuardados(TfrmAchaGra &form);
        ~FiltrosGuardados();
        FiltrosGuardados(const FiltrosGuardados &) = delete;
        FiltrosGuardados &operator=(const FiltrosGuardados &) = delete;

    private:
        QList<std::pair<QCheckBox *, bool>> caixas_;
        QList<std::pair<QComboBox *, int>> combos_;
        QList<std::pair<QLineEdit *, QString>> textos_;
        QList<std::pair<QLabel *, QString>> rotulos_;
    };

    bool PreparaFiltros();
    std::optional<bool> PalavrasComuns(const QString &grafia, const QString &palavras);
    void AoMostrar();
    void AoFechar();
    int Mostra();
    bool Valida();
    void MarcaReferencia(QCheckBox *caixa, bool marcada);
    void AtualizaGrupos();
    void LimpaCamposBasica();
    void AtualizaPaineis();
    void SaiProdutor();
    void SaiFornecedor();
    void SaiClassificacao();
    QString Secao() const;
    QString SecaoGrade(const QString &apelido) const;

    TdmAchaGra *dm_;
    QString escolhida_;
    QString flgser_, usabon_;
    bool flag_ = false;
    int opcoes_ = 0;
    bool excluiServicos_ = false, somenteServicos_ = false;

    QCheckBox *CheckBoxRef_, *ckREFBAS_, *ckREFEAN_, *ckREFFOR_, *ckAtivos_;
    QLineEdit *edReferencia_, *edREFBAS_, *edREFEAN_, *edREFFOR_;
    QLineEdit *edGradeInicia_, *edGradeCom_, *edDivisao_, *edSubdivisao_, *edMarIni_, *edMarCon_;
    QLineEdit *edEspeIni_, *edEspeCom_, *edFonetica_;
    QCheckBox *ckGrafia_;
    QCheckBox *CheckBoxProdutor_, *CheckBoxDepto_, *CheckBoxClasse_[4], *ck_cla_, *ck_lpc_, *ck_ProprioTerceiro_;
    QComboBox *edMarcaFil_, *ComboDepto_, *ComboClasse_[4], *cb_filcla_, *cb_lpc_, *cb_ProprioTerceiro_;
    QLineEdit *ComboDlgMarca_, *cb_seqcla_, *ed_descla_;
    QLabel *DBNOMMAR_, *DBTextClass_[4];
    QCheckBox *ckFornecedor_;
    QComboBox *edFilFor_;
    QLineEdit *edCodFor_;
    QLabel *DBNOMCLI_, *DBULTNOM_;
    QCheckBox *ckPrecoVenda_;
    QLineEdit *edPrecoDe_, *edPrecoAte_;
    QComboBox *dbOrdenar_;
    QGroupBox *gbNome_, *gbEspecificacao_, *gbMarca_, *gbGrade_, *gbOutros_, *gbFornecedor_, *gbPalavras_, *gbValor_;
    QWidget *pgGeral_, *pgOutros_;
    QPushButton *btSimilar_, *btCancelar_, *bt_MostraSaldo_, *bt_MostraLote_;
    QWidget *pn_Saldo_, *pLote_;
    DBGrid *gd_Saldo_;
    TfreLotes *freLotes1_;
};
extern TfrmAchaGra *frmAchaGra;
