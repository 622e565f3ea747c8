// The lot lookup "Pesquisa lote": finds a grade item's lot by its number (the stock entry,
// the purchase order and the future delivery) or by its natural key (the lot registration),
// and searches lots by grade reference, supplier, purchase document, number and validity,
// with the chosen lot's balances per branch and sub-stock beneath the result. Lots of an item
// whose size subdivision names a balance size are those kept on that size.
#pragma once
#include "lookups/ljflocalizador.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QString>
#include <QToolButton>
#include <QWidget>

class DBGrid;
class MaskEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;
class TdmAchaLot;

class TfrmAchaLot : public TfrmLocalizador {
    Q_OBJECT
public:
    explicit TfrmAchaLot(QWidget *parent = nullptr);
    ~TfrmAchaLot() override;

    // Number search: the lot of the grade item (filmat, codmat, codcor, codtam) with the lot
    // number; filfor/codfor name a supplier to prefer (blank for none). True when a lot was
    // found or chosen (key, supplier, its names and the number returned); false with every
    // argument blanked. abreMesmoAssim opens the dialog on the item when no lot has the number.
    bool LocalizaLote(QString &codfil, QString &sequen, QString &filfor, QString &codfor, QString &nomfor,
                      QString &ultnom, QString &filmat, QString &codmat, QString &numlot, QString &codcor,
                      QString &codtam, bool abreMesmoAssim);
    // The same, also returning the lot's stock-end flag.
    bool LocalizaLotePonta(QString &codfil, QString &sequen, QString &filfor, QString &codfor, QString &nomfor,
                           QString &ultnom, QString &filmat, QString &codmat, QString &numlot, QString &codcor,
                           QString &codtam, QString &flgpon, bool abreMesmoAssim);
    // Natural-key search: true at once when the five values name a lot (inactive ones too),
    // else the dialog; OK returns the chosen lot's natural key; false on cancel (untouched).
    bool SelecionaLote(QString &codfil, QString &filfor, QString &codfor, QString &refpro, QString &numlot);
    // No dialog: the key of the lot with that natural key; false (outputs untouched) when a
    // value is blank or no lot has it.
    bool ObtemChaveLote(const QString &codfil, const QString &filfor, const QString &codfor, const QString &refpro,
                        const QString &numlot, QString &codfilLote, QString &sequenLote);

    // Whether "Trazer lotes inativos" may be used; callers set it before an entry call.
    bool PermiteLoteInativo = false;

    // The picture of LOTATI: 50 active, 9 inactive, none otherwise.
    static int FiguraLote(const QString &lotati);
    // The settings-file section of the saved filters.
    static QString SecaoFiltros();

protected:
    void ExecutaPesquisa() override;
    Query *Resultado() const override;
    void TomaEscolha() override;
    void LimpaEscolha() override;
    bool TemEscolha() const override;
    QString TextoNadaSelecionado() const override { return QStringLiteral("Nenhum lote foi selecionado"); }
    void done(int resultado) override;

private:
    struct Escolha {
        QString codfil, sequen, filfor, codfor, nomfor, ultnom, refpro, numlot, flgpon;
    };
    bool PesquisaLote(QString &codfil, QString &sequen, QString &filfor, QString &codfor, QString &nomfor,
                      QString &ultnom, QString &filmat, QString &codmat, QString &numlot, QString &codcor,
                      QString &codtam, QString &flgpon, bool abreMesmoAssim);
    void Pesquisa();
    void CarregaFiltros();
    void SalvaFiltros();
    void ReiniciaFiltros();
    void AoMostrar();
    void SaiRefPro();
    void SaiFornecedor(const QString &filial, const QString &codigo);
    void TravaItem(bool travado);
    void AbreSaldo();

    TdmAchaLot *dm_;
    DBGrid *GridSaldo_;
    Escolha escolha_;
    bool escolhido_ = false;
    bool abreMesmoAssim_ = false;
    bool itemTravado_ = false;

    QCheckBox *ckRefPro_, *ckFornecedor_, *ckCompra_, *ckLote_, *ckValidade_, *ck_SomenteSaldoPositivo_,
        *ck_LotesInativos_;
    QLineEdit *cdRefPro_, *edDesMat_, *edEspMat_, *edNomDiv_, *edNomSub_, *cdCodFor_, *edNomFor_, *edUltNom_,
        *edNumLot_;
    QToolButton *btRefPro_, *btCodFor_;
    QComboBox *cbFilFor_, *dbOrdenar_;
    MaskEdit *edNroSerie_, *edSubserie_, *edNroNota_;
    QDateEdit *edInicial_, *edFinal_;
};
extern TfrmAchaLot *frmAchaLot;
