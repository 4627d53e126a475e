// JScript functions of the demo application. Functions called by the host's
// script requests take one text argument and return text.

function Greeting(name) {
  return "Hello, " + (name ? name : "stranger") + "! Welcome to the Corvalin demo.";
}

// Arguments of script addresses arrive as the browser sent them, with
// characters such as spaces percent-escaped.
function decoded(text) {
  try { return decodeURIComponent(String(text)); } catch (e) { return String(text); }
}

function Reverse(text) {
  var out = "";
  text = decoded(text);
  for (var i = text.length - 1; i >= 0; i--)
    out += text.charAt(i);
  return out;
}

function WordCount(text) {
  var words = decoded(text).split(/\s+/);
  var count = 0;
  for (var i = 0; i < words.length; i++)
    if (words[i].length > 0)
      count++;
  return String(count);
}

function Describe() {
  return "demo.js: Greeting, Reverse, WordCount, Describe";
}
