/*
 * Turns what the dialog shows into the lines of the printed filter text, looking each control up
 * by its object name. The helpers answer for a missing control as for an empty one, so a renamed
 * control loses its line or leaves it blank instead of failing. Nothing is kept between calls: the
 * controls are read afresh, the lines added in a fixed order and joined at the end.
 */
#include "purchasing/ljusugcom_impressao.h"

#include "foundation/ljufnger_codigos.h"
#include "purchasing/ljfsgcom.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// A date edit always holds some date, so 01/01/1900 stands for "not set" and preenchida refuses
// it.
const QDate kDataVazia(1900, 1, 1);

template <typename T> const T *controle(const TFrmsugcom &f, const char *nome)
{
    return f.findChild<T *>(QString::fromLatin1(nome));
}

bool marcada(const TFrmsugcom &f, const char *nome)
{
    const auto *c = controle<QCheckBox>(f, nome);
    return c && c->isChecked();
}

QString texto(const TFrmsugcom &f, const char *nome)
{
    // With no entry chosen (index -1) a combo box gives an empty text, even if something was typed
    // into it.
    if (const auto *c = controle<QComboBox>(f, nome))
        return c->currentIndex() >= 0 ? c->currentText() : QString();
    if (const auto *e = controle<QLineEdit>(f, nome))
        return e->text();
    if (const auto *l = controle<QLabel>(f, nome))
        return l->text();
    return {};
}

bool preenchida(const QDateEdit *d) { return d && d->date().isValid() && d->date() != kDataVazia; }

} // namespace

QString MontaTextoFiltros(const TFrmsugcom &f)
{
    QStringList linhas;
    linhas << u"COMPARAÇÃO POR: "_s + texto(f, "Cmbcomparativo");
    if (const auto *d = controle<QDateEdit>(f, "DtEstoque"); preenchida(d))
        linhas << u"Manter estoque até: "_s + d->text();
    if (const QString c = texto(f, "edCrescimento"); !c.trimmed().isEmpty())
        linhas << u"Crescimento de Vendas: "_s + c + u"%"_s;
    if (const QString s = texto(f, "CmbSaldo"); !s.isEmpty())
        linhas << u"Saldo: "_s + s;
    if (marcada(f, "CheckBoxFil")) {
        QStringList codigos;
        for (const QString &c : f.Filiais().ValoresMarcados())
            codigos << u"'"_s + c + u"'"_s;
        linhas << u"Filial: "_s + codigos.join(u","_s);
    }
    const auto *ini = controle<QDateEdit>(f, "dtProporcionalIni");
    const auto *fim = controle<QDateEdit>(f, "dtProporcionalFim");
    // The start alone decides: while it is unset the server's date is printed, even if an end date
    // is set.
    if (preenchida(ini))
        linhas << u"Período de avaliação: "_s + ini->text() + u" até "_s + (fim ? fim->text() : QString());
    else
        linhas << u"Período de avaliação: "_s + DataHoraServidor().date().toString(u"dd/MM/yyyy"_s);
    if (const QString o = texto(f, "DBComboOrd"); !o.isEmpty())
        linhas << u"Ordenado por: "_s + o;
    if (marcada(f, "CheckBoxDepto"))
        linhas << u"Departamento: "_s + texto(f, "ComboDepto");
    // The three arrays run in parallel: position n holds the tick box, the level's caption and the
    // chosen class, so a new level goes into all three and into the loop's limit.
    const char *const caixas[] = {"CheckBoxClasse1", "CheckBoxClasse2", "CheckBoxClasse3", "CheckBoxClasse4"};
    const char *const nomes[] = {"DBTextClass1", "DBTextClass2", "DBTextClass3", "DBTextClass4"};
    const char *const combos[] = {"ComboClasse1", "ComboClasse2", "ComboClasse3", "ComboClasse4"};
    for (int n = 0; n < 4; ++n)
        if (marcada(f, caixas[n]))
            linhas << texto(f, nomes[n]) + u": "_s + texto(f, combos[n]);
    if (marcada(f, "CheckBoxMarca"))
        linhas << u"Marca: "_s + texto(f, "DBNOMMAR");
    if (marcada(f, "CheckBoxFornecedor"))
        linhas << u"Fornecedor: "_s + texto(f, "DBNOMFOR");
    if (marcada(f, "ck_Abc"))
        linhas << u"ABC da Grade: "_s + texto(f, "cb_Abc");
    if (marcada(f, "ck_Xyz"))
        linhas << u"XYZ da Grade: "_s + texto(f, "cb_Xyz");
    return linhas.join(u"\r"_s);
}
