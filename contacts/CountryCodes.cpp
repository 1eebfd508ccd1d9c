/*
 * Holds one fixed table of country texts and derives the dialling codes from it, so a code is
 * written down in a single place. The constructor walks the table once and cuts the code out of
 * each text, which gives a second list in the same order. CodeForCountryText then finds a text in
 * the table and takes the code at the same index. The table is shared by all objects, while each
 * object carries its own list of codes, which nothing here changes after construction.
 */
#include "CountryCodes.h"

// Built on the first call and then shared, so the returned reference stays good between calls. An
// entry may be added at any place, because the codes are cut from these texts in the same order,
// but it must have the form name, " - ", code. Changing a text also changes what
// CodeForCountryText recognises, down to a trailing blank.
const QStringList &TCountryCodes::CountryNames()
{
  // The texts are stored as users have always seen them, stray blanks and
  // Canada's trailing comma included; the codes below are cleaned.
  static const QStringList names{
    QStringLiteral("Afghanistan - 93 "), QStringLiteral("Albania - 355 "), QStringLiteral("Algeria - 213"), QStringLiteral("American Samoa - 684"),
    QStringLiteral("Andorra - 376"), QStringLiteral("Angola - 244"), QStringLiteral("Anguilla - 1264"), QStringLiteral("Antarctica - 672"),
    QStringLiteral("Antigua - 1268"), QStringLiteral("Argentina - 54"), QStringLiteral("Armenia - 374"), QStringLiteral("Aruba - 297"),
    QStringLiteral("Ascension Island - 247"), QStringLiteral("Australia - 61"), QStringLiteral("Austria - 43"), QStringLiteral("Azerbaijan - 994"),
    QStringLiteral("Bahamas - 1242"), QStringLiteral("Bahrain - 973"), QStringLiteral("Bangladesh - 880"), QStringLiteral("Barbados - 1246"),
    QStringLiteral("Belarus - 375"), QStringLiteral("Belgium - 32"), QStringLiteral("Belize - 501"), QStringLiteral("Benin - 229"),
    QStringLiteral("Bermuda - 1441"), QStringLiteral("Bhutan - 975"), QStringLiteral("Bolivia - 591"), QStringLiteral("Bosnia - 387"),
    QStringLiteral("Botswana - 267"), QStringLiteral("Brazil - 55"), QStringLiteral("British V.I. - 1284"), QStringLiteral("Brunei - 673"),
    QStringLiteral("Bulgaria - 359"), QStringLiteral("Burkina Faso - 226"), QStringLiteral("Burundi - 257"), QStringLiteral("Cambodia - 855"),
    QStringLiteral("Cameroon - 237"), QStringLiteral("Canada - 1,"), QStringLiteral("Cape Verde Island - 238"), QStringLiteral("Carribbean - 1809"),
    QStringLiteral("Cayman Islands - 1345"), QStringLiteral("Central African - 236"), QStringLiteral("Chad - 235"), QStringLiteral("Chile - 56"),
    QStringLiteral("China - 86"), QStringLiteral("Colombia - 57"), QStringLiteral("Comoros - 269"), QStringLiteral("Cook Islands - 682"),
    QStringLiteral("Costa Rica - 506"), QStringLiteral("Croatia - 385"), QStringLiteral("Cuba - 53"), QStringLiteral("Cyprus - 357"),
    QStringLiteral("Czech Republic - 42"), QStringLiteral("DRCongo(Zaire) - 242"), QStringLiteral("Denmark - 45"), QStringLiteral("Diego Garcia - 246"),
    QStringLiteral("Djibouti - 253"), QStringLiteral("Dominica - 1767"), QStringLiteral("Dominican Rep. - 18093"), QStringLiteral("Ecuador - 593"),
    QStringLiteral("Egypt - 20"), QStringLiteral("El Salvador - 503"), QStringLiteral("Equatorial Guin. - 240"), QStringLiteral("Eritrea - 291"),
    QStringLiteral("Estonia - 372"), QStringLiteral("Ethiopia - 251"), QStringLiteral("Falkland Islands - 500"), QStringLiteral("Fiji Islands - 679"),
    QStringLiteral("Finland - 358"), QStringLiteral("France - 33"), QStringLiteral("French Antilles - 596"), QStringLiteral("French Guyana - 594"),
    QStringLiteral("French Pol. - 689"), QStringLiteral("Gabon - 241"), QStringLiteral("Gambia - 220"), QStringLiteral("Georgia - 995"),
    QStringLiteral("Germany - 49"), QStringLiteral("Ghana - 233"), QStringLiteral("Gibraltar - 350"), QStringLiteral("Greece - 30"),
    QStringLiteral("Greenland - 299"), QStringLiteral("Grenada - 1473"), QStringLiteral("Guadeloupe - 590"), QStringLiteral("Guam - 671"),
    QStringLiteral("Guantanamo - 539"), QStringLiteral("Guatemala - 502"), QStringLiteral("Guinea - 224"), QStringLiteral("Guinea Bissau - 245"),
    QStringLiteral("Guyana - 592"), QStringLiteral("Haiti - 509"), QStringLiteral("Honduras - 504"), QStringLiteral("Hong Kong - 852"),
    QStringLiteral("Hungary - 36"), QStringLiteral("Iceland - 354"), QStringLiteral("India - 91"), QStringLiteral("Indonesia - 62"),
    QStringLiteral("Iran - 98"), QStringLiteral("Iraq - 964"), QStringLiteral("Ireland - 353"), QStringLiteral("Iridium - 881"),
    QStringLiteral("Israel - 972"), QStringLiteral("Italy - 39"), QStringLiteral("Ivory Coast - 225"), QStringLiteral("Jamaica - 1876"),
    QStringLiteral("Japan - 81"), QStringLiteral("Japan Tokyo - 81t"), QStringLiteral("Jordan - 962"), QStringLiteral("Kazakhstan - 7325"),
    QStringLiteral("Kenya - 254"), QStringLiteral("Kiribati - 686"), QStringLiteral("Korea-North - 850"), QStringLiteral("Korea-South - 82"),
    QStringLiteral("Kuwait - 965"), QStringLiteral("Kyrgyzstan - 996"), QStringLiteral("Laos - 856"), QStringLiteral("Latvia - 371"),
    QStringLiteral("Lebanon - 961"), QStringLiteral("Lesotho - 266"), QStringLiteral("Liberia - 231"), QStringLiteral("Libya - 218"),
    QStringLiteral("Liechtenstein - 4175"), QStringLiteral("Lithuania - 370"), QStringLiteral("Luxembourg - 352"), QStringLiteral("Macau - 853"),
    QStringLiteral("Macedonia - 389"), QStringLiteral("Madagascar - 261"), QStringLiteral("Malawi - 265"), QStringLiteral("Malaysia - 60"),
    QStringLiteral("Maldives - 960"), QStringLiteral("Mali - 223"), QStringLiteral("Malta - 356"), QStringLiteral("Marisat - 871"),
    QStringLiteral("Marisat-M - 873"), QStringLiteral("Marshall Islands - 692"), QStringLiteral("Mauritania - 222"), QStringLiteral("Mauritius - 230"),
    QStringLiteral("Mayotte Islands - 26961"), QStringLiteral("Mexico - 52"), QStringLiteral("Micronesia - 691"), QStringLiteral("Moldova - 373"),
    QStringLiteral("Monaco - 377"), QStringLiteral("Mongolia - 976"), QStringLiteral("Montserrat - 1664"), QStringLiteral("Morocco - 212"),
    QStringLiteral("Mozambique - 258"), QStringLiteral("Myanmar - 95"), QStringLiteral("Namibia - 264"), QStringLiteral("Nepal - 977"),
    QStringLiteral("Nether Antilles - 599"), QStringLiteral("Netherlands - 31"), QStringLiteral("New Caledonia - 687"), QStringLiteral("New Zealand - 64"),
    QStringLiteral("Nicaragua - 505"), QStringLiteral("Niger Republic - 227"), QStringLiteral("Nigeria - 234"), QStringLiteral("Niue Island - 683"),
    QStringLiteral("Norkfolk Island - 6723"), QStringLiteral("Norway - 47"), QStringLiteral("Oman - 968"), QStringLiteral("Pakistan - 92"),
    QStringLiteral("Palau - 680"), QStringLiteral("Panama - 507"), QStringLiteral("Papua New Guinea - 675"), QStringLiteral("Paraguay - 595"),
    QStringLiteral("Peru - 51"), QStringLiteral("Peru-Lima - 5114"), QStringLiteral("Philippines - 63"), QStringLiteral("Poland - 48"),
    QStringLiteral("Portugal - 351"), QStringLiteral("Puerto Rico - 1787"), QStringLiteral("Qatar - 974"), QStringLiteral("Reunion Island - 262"),
    QStringLiteral("Romania - 40"), QStringLiteral("Russia - 7"), QStringLiteral("Rwanda - 250"), QStringLiteral("Saipan - 670"),
    QStringLiteral("San Marino - 378"), QStringLiteral("Sao Tome - 239"), QStringLiteral("Saudi Arabia - 966"), QStringLiteral("Senegal - 221"),
    QStringLiteral("Serbia - 381"), QStringLiteral("Seychelles - 248"), QStringLiteral("Sierra Leone - 232"), QStringLiteral("Singapore - 65"),
    QStringLiteral("Slovakia - 421"), QStringLiteral("Slovenia - 386"), QStringLiteral("Solomon Islands - 677"), QStringLiteral("Somalia - 252"),
    QStringLiteral("South Africa - 27"), QStringLiteral("Spain - 34"), QStringLiteral("Sri Lanka - 94"), QStringLiteral("St Helena - 290"),
    QStringLiteral("St Pierre and Miquel - 508"), QStringLiteral("St. Lucia - 1758"), QStringLiteral("St. Vincent/Gren - 1809274"), QStringLiteral("Sudan - 249"),
    QStringLiteral("Suriname - 597"), QStringLiteral("Swaziland - 268"), QStringLiteral("Sweden - 46"), QStringLiteral("Switzerland - 41"),
    QStringLiteral("Syria - 963"), QStringLiteral("Taiwan - 886"), QStringLiteral("Tajikistan - 7377"), QStringLiteral("Tanzania - 255"),
    QStringLiteral("Thailand - 66"), QStringLiteral("Togo Republic - 228"), QStringLiteral("Tonga Island - 676"), QStringLiteral("Trinidad&Tobago - 1868"),
    QStringLiteral("Tunisia - 216"), QStringLiteral("Turkey - 90"), QStringLiteral("Turkmenistan - 993"), QStringLiteral("Turks&Caicos - 1649"),
    QStringLiteral("Tuvalu - 688"), QStringLiteral("U.K. - 44"), QStringLiteral("US Virgin Islands - 1340"), QStringLiteral("USA - 1"),
    QStringLiteral("USA Alaska - 1907"), QStringLiteral("USA Hawaii - 1808"), QStringLiteral("USA Washington - 1206"), QStringLiteral("Uganda - 256"),
    QStringLiteral("Ukraine - 380"), QStringLiteral("United Arab Emir - 971"), QStringLiteral("Uruguay - 598"), QStringLiteral("Uzbekistan - 7371"),
    QStringLiteral("Vatican City - 3957"), QStringLiteral("Venezuela - 58"), QStringLiteral("Venezuela-Caracas - 582"), QStringLiteral("Vietnam - 84"),
    QStringLiteral("Wallis and Futuna - 681"), QStringLiteral("Western Samoa - 685"), QStringLiteral("Yemen - 967"), QStringLiteral("Yemen AR - 967"),
    QStringLiteral("Zaire - 242"), QStringLiteral("Zambia - 260"), QStringLiteral("Zimbabwe - 263"),
  };
  return names;
}

// Appends exactly one code for each name, even if the code should turn out empty. Skipping an
// entry would shift the codes after it, and CodeForCountryText would return the neighbour's code
// for them.
TCountryCodes::TCountryCodes()
{
  // The blanks are part of the separator: in "Korea-North - 850" the hyphen inside the name does
  // not match, and the code is still 850.
  const QString separator = QStringLiteral(" - ");
  for (const QString &name : CountryNames()) {
    // The last separator counts, so a name could contain " - " itself. For "Afghanistan - 93 " it
    // is found at 11, the code starts at 11 + 3 = 14, and trimming "93 " leaves "93". A text
    // without the separator would give -1 + 3 = 2 and make nearly the whole name the code, so each
    // entry needs one.
    QString code = name.mid(name.lastIndexOf(separator) + separator.size()).trimmed();
    // Comes after the trimming, so that a blank behind the comma could not hide it. "Canada - 1,"
    // gives "1," and then "1"; a single comma is removed, not a run of them.
    if (code.endsWith(QLatin1Char(',')))
      code.chop(1);
    // Codes stay text because not all are numbers: "Japan Tokyo - 81t" gives "81t". They are not
    // unique either, as Canada and USA both give "1", so a code cannot be turned back into its
    // country.
    fCountryCodeList.append(code);
  }
}

// Can be applied to its own result: "Albania - 355 " becomes "355", and "355" is no entry of the
// table, so a second call returns it as it is. The same path lets a code typed by hand, or an
// empty field, through unchanged; the text is not checked for being a dialling code.
QString TCountryCodes::CodeForCountryText(const QString &aText) const
{
  // The comparison is exact, letter case and stray blanks included. "Afghanistan - 93" without its
  // trailing blank is not found and would come back whole, so the caller must pass the drop-down
  // text untrimmed.
  const int i = CountryNames().indexOf(aText);
  // indexOf gives -1 for a text that is not in the table, and aText is then the answer. The upper
  // bound holds as long as the constructor adds one code per name; "Canada - 1,", at index 37,
  // takes code 37, which is "1".
  return i >= 0 && i < fCountryCodeList.size() ? fCountryCodeList.at(i) : aText;
}
