// The news page's side of the client bridge. Calls go out as navigations
// of a hidden frame to "qim-frame:" and "js-frame:" addresses; answers come
// back as calls of the functions named here with (form, function, code,
// text). Every text from the client goes into the page as text, never as
// markup.
var zx = { seq: 0, height: -1 };

// The query value of the name, decoded; "" when absent.
function zxQuery(name) {
  var m = new RegExp("[?&]" + name + "=([^&#]*)").exec(location.search);
  if (!m) return "";
  try { return decodeURIComponent(m[1]); } catch (e) { return m[1]; }
}

function zxSend(url) {
  var f = document.createElement("iframe");
  f.style.display = "none";
  f.src = url;
  document.body.appendChild(f);
  setTimeout(function () { if (f.parentNode) f.parentNode.removeChild(f); }, 0);
}

// A bridge call: qim-frame:WebCall;;form;;function;;args;;callback.
function zxWebCall(func, args, callback) {
  zx.seq += 1;
  zxSend("qim-frame:WebCall;;zx" + zx.seq + ";;" + func + ";;" +
         encodeURIComponent(JSON.stringify(args)) + ";;" + callback);
}

function zxText(id, text) {
  var el = document.getElementById(id);
  if (el) el.textContent = text;
}

function zxParse(text) {
  try { return JSON.parse(text); } catch (e) { return null; }
}

// "uinfo": the logged-in account, or an object without "khh".
function onUinfo(form, func, code, text) {
  var box = document.getElementById("account");
  while (box.firstChild) box.removeChild(box.firstChild);
  var info = zxParse(text);
  if (!info || !info.khh) {
    box.textContent = "未登录交易";
    box.setAttribute("data-state", "none");
    zxResize();
    return;
  }
  var lines = [["客户号", info.khh], ["资金账号", info.zjzh || ""]];
  var holders = String(info.gddm || "").split("|");
  for (var i = 0; i < holders.length; i++) {
    if (!holders[i]) continue;
    // "<kind>-<account>"
    var dash = holders[i].indexOf("-");
    lines.push(["股东账号", dash >= 0 ? holders[i].substring(dash + 1) : holders[i]]);
  }
  for (var j = 0; j < lines.length; j++) {
    var row = document.createElement("div");
    row.className = "line";
    row.textContent = lines[j][0] + "：" + lines[j][1];
    box.appendChild(row);
  }
  box.setAttribute("data-state", "account");
  zxResize();
}

// qimXgslReq: {"SGSL": n, "XGSL": n, "ZQSL": n}.
function onXgsl(form, func, code, text) {
  var counts = String(code) === "0" ? zxParse(text) : null;
  counts = counts || {};
  zxText("sgsl", counts.SGSL === undefined ? "-" : String(counts.SGSL));
  zxText("xgsl", counts.XGSL === undefined ? "-" : String(counts.XGSL));
  zxText("zqsl", counts.ZQSL === undefined ? "-" : String(counts.ZQSL));
  document.body.setAttribute("data-xgsl", "1");
  zxResize();
}

// The XML block: ("", "", "", text), text "" when the block is empty.
function onCompany(form, func, code, text) {
  zxText("company", text ? String(text).replace(/<br>/g, "\n") : "暂无资料");
  document.body.setAttribute("data-company", "1");
  zxResize();
}

// The height of the content, not of the view it is shown in; told again
// when it changes (new answers, another width).
function zxResize() {
  var height = document.body.offsetHeight;
  if (height === zx.height) return;
  zx.height = height;
  zxWebCall("qimSetWebviewSize", { Height: height }, "onResized");
}
function onResized() {}

function zxStart() {
  document.body.className = zxQuery("color") === "white" ? "white" : "black";
  zxText("qsid", zxQuery("qsid") || "-");
  // The legacy call of the account: Get_Ret;;id;;form;;function;;args;;callback;;ids.
  zxSend("js-frame:Get_Ret;;1;;zx;;uinfo;;" + encodeURIComponent("{}") + ";;onUinfo;;uinfo");
  zxWebCall("qimXgslReq", { OpenParam: { Target: "0" } }, "onXgsl");
  var code = zxQuery("code");
  if (code) {
    zxText("security", code);
    // A block call names its answer function first and the block fourth.
    zxSend("js-frame:onCompany;;0;;zx;;" + encodeURIComponent("公司概况") +
           ";;%7B%7D;;onCompany;;block");
  } else {
    zxText("company", "未选择证券");
  }
  zxResize();
}

zxStart();
window.addEventListener("resize", zxResize);
